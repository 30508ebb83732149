// Pictures crossing to the image worker as raw pixel bytes: no codec on either side, and the
// buffer is transferred, not copied, by the message.
import type { CV, Mat } from "./cv";

export interface PixelImage {
  // 8-bit pixels row by row, `channels` bytes each, nothing between rows.
  pixels: ArrayBuffer;
  width: number;
  height: number;
  channels: number;
}

// Copying into fresh memory costs almost all of its time in first touching the pages: in the
// web view on a loaded machine 4 MiB took 25 to 130 ms that way, against 1 ms into memory
// already touched. So the page thread copies a photo in bands of this size and lets other
// work run between them.
export const PIXEL_BAND_BYTES = 2 * 1024 * 1024;

const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

function copyBand(mat: Mat, target: Uint8Array, start: number): void {
  if (mat.isDeleted()) throw new Error("Mat object is invalid or deleted");
  // The view is taken again for every band: a grown runtime heap replaces its buffer.
  const end = Math.min(target.length, start + PIXEL_BAND_BYTES);
  target.set(mat.data.subarray(start, end), start);
}

// The pixels of a continuous 8-bit Mat in a new buffer; the Mat must stay alive meanwhile.
export async function pixelImageOf(mat: Mat): Promise<PixelImage> {
  if (mat.isDeleted()) throw new Error("Mat object is invalid or deleted");
  if (mat.elemSize1() !== 1 || !mat.isContinuous()) {
    throw new Error("Only continuous 8-bit images cross to the worker");
  }
  const channels = mat.channels();
  const target = new Uint8Array(mat.rows * mat.cols * channels);
  for (let start = 0; start < target.length; start += PIXEL_BAND_BYTES) {
    if (start > 0) await nextTask();
    copyBand(mat, target, start);
  }
  return { pixels: target.buffer, width: mat.cols, height: mat.rows, channels };
}

const TYPES = (cv: CV): Record<number, number> => ({
  1: cv.CV_8UC1,
  3: cv.CV_8UC3,
  4: cv.CV_8UC4,
});

// By its tag rather than instanceof, which a buffer from another realm fails.
const isArrayBuffer = (value: unknown): value is ArrayBuffer =>
  Object.prototype.toString.call(value) === "[object ArrayBuffer]";

function isPixelImage(value: unknown): value is PixelImage {
  const image = value as Partial<PixelImage> | null;
  return (
    typeof image === "object" &&
    image !== null &&
    isArrayBuffer(image.pixels) &&
    Number.isInteger(image.width) &&
    Number.isInteger(image.height) &&
    [1, 3, 4].includes(image.channels as number) &&
    image.pixels.byteLength ===
      (image.width as number) *
        (image.height as number) *
        (image.channels as number)
  );
}

// A new Mat holding the pixels; throws for anything that is not a whole pixel image.
export function matFromPixelImage(cv: CV, value: unknown): Mat {
  if (!isPixelImage(value)) throw new Error("Invalid pixel image");
  const mat = new cv.Mat(value.height, value.width, TYPES(cv)[value.channels]);
  mat.data.set(new Uint8Array(value.pixels));
  return mat;
}
