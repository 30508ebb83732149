// An encode worker of the print's worker: encodes one band of the printed page at a time with
// the web view's own JPEG encoder and re-codes it so that the bands join into the page's JPEG.
// It has no image runtime: it starts at once and holds little beside its band.
import type { BandToEncode } from "./bandEncoders";
import { errorText } from "./errorText";
import { bandScanBuffers, rescanBand } from "./jpegBands";
import type { WorkerReply } from "./workerMessages";

async function bandJpeg({
  bitmap,
  quality,
}: BandToEncode): Promise<Uint8Array> {
  try {
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext("bitmaprenderer");
    if (!context) throw new Error("Cannot get a band canvas context");
    context.transferFromImageBitmap(bitmap);
    try {
      const blob = await canvas.convertToBlob({ type: "image/jpeg", quality });
      if (blob.size === 0) throw new Error("The band did not encode");
      return new Uint8Array(await blob.arrayBuffer());
    } finally {
      // The band's pixels go now, not when the canvas is collected: a page's bands would
      // otherwise pile up here between collections.
      context.transferFromImageBitmap(null);
    }
  } finally {
    bitmap.close();
  }
}

async function answer(id: string, band: BandToEncode): Promise<void> {
  try {
    const scan = rescanBand(await bandJpeg(band), band.firstMcuRow);
    const reply: WorkerReply = { type: "success", data: scan, id };
    self.postMessage(reply, { transfer: bandScanBuffers(scan) });
  } catch (error) {
    const reply: WorkerReply = { type: "error", error: errorText(error), id };
    self.postMessage(reply);
  }
}

self.onmessage = ({ data }: MessageEvent<{ id: string; band: BandToEncode }>) =>
  void answer(data.id, data.band);
