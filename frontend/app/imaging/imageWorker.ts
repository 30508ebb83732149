// The image worker: decodes photos (workerDecode.ts) or takes raw pixels, runs the request on its
// own copy of the image runtime, and encodes pictures with the worker's own canvas.
import {
  drawPage,
  pageContext,
  releaseCanvas,
  type PageLayout,
} from "../print/printPage";
import { endBandWorkers, SHARED_STEPS, startBandWorkers } from "./bandWorkers";
import { canvasPixels } from "./canvasPixels";
import { release, type CV, type Mat } from "./cv";
import { PRINT_JPEG_QUALITY } from "./printPipeline";
import { createMessageHandler } from "./workerProtocol";
import type { Enlargement } from "../print/fitToTarget";
import type { RuntimeModule } from "./cv";
import { PRINT_PAGE, type WorkerRequest } from "./workerMessages";
import { decodeImageSource } from "./workerDecode";
import { loadWorkerRuntime } from "./workerRuntime";

function offscreenContext(
  canvas: OffscreenCanvas,
): OffscreenCanvasRenderingContext2D {
  const context = canvas.getContext("2d");
  if (!context) throw new Error("Cannot get offscreen canvas context");
  return context;
}

const SLICE_BYTES = 32_768;

function base64OfBytes(bytes: Uint8Array): string {
  let text = "";
  for (let start = 0; start < bytes.length; start += SLICE_BYTES) {
    text += String.fromCharCode(...bytes.subarray(start, start + SLICE_BYTES));
  }
  return btoa(text);
}

// Above the web view's canvas area limit nothing is drawn and nothing is encoded.
async function canvasDataUrl(
  canvas: OffscreenCanvas,
  type: string,
  quality?: number,
): Promise<string> {
  const blob = await canvas.convertToBlob({ type, quality });
  if (blob.size === 0) throw new Error("Canvas is too large to encode");
  const bytes = new Uint8Array(await blob.arrayBuffer());
  return `data:${blob.type || type};base64,${base64OfBytes(bytes)}`;
}

async function encodeDataUrl(
  cv: CV,
  image: Mat,
  type: string,
  quality?: number,
): Promise<string> {
  const rgba = canvasPixels(cv, image, type);
  try {
    const canvas = new OffscreenCanvas(image.cols, image.rows);
    const pixels = new ImageData(
      new Uint8ClampedArray(rgba.data),
      image.cols,
      image.rows,
    );
    offscreenContext(canvas).putImageData(pixels, 0, 0);
    return await canvasDataUrl(canvas, type, quality);
  } finally {
    release(rgba);
  }
}

// The page drawn by the page thread's own drawing code, on offscreen canvases.
async function composePage(
  cv: CV,
  photo: Mat,
  layout: PageLayout,
  enlargement: Enlargement | null,
): Promise<string> {
  const canvas = new OffscreenCanvas(layout.page.width, layout.page.height);
  try {
    const context = pageContext(canvas);
    if (!context) throw new Error("Cannot get offscreen canvas context");
    drawPage(
      cv,
      context,
      photo,
      layout,
      (w, h) => new OffscreenCanvas(w, h),
      enlargement,
    );
    return await canvasDataUrl(canvas, "image/jpeg", PRINT_JPEG_QUALITY);
  } finally {
    releaseCanvas(canvas);
  }
}

const handle = createMessageHandler({
  loadRuntime: (compiled) => loadWorkerRuntime(undefined, compiled),
  decode: decodeImageSource,
  encodePng: (cv, image) => encodeDataUrl(cv, image, "image/png"),
  encodeJpeg: (cv, image, quality) =>
    encodeDataUrl(cv, image, "image/jpeg", quality),
  composePage,
  shared: SHARED_STEPS,
  post: (reply, transfer = []) => self.postMessage(reply, { transfer }),
});

// A page's bands are shared with band workers, started with this worker's compiled runtime as
// soon as a page is asked for, so that they load while the photo is decoded.
async function startBands(request: WorkerRequest): Promise<void> {
  const page = (request.data?.order as { layout?: { page?: unknown } })?.layout
    ?.page as { width?: unknown; height?: unknown } | undefined;
  const pagePixels = Number(page?.width) * Number(page?.height);
  if (!Number.isFinite(pagePixels)) return;
  await loadWorkerRuntime();
  const runtime = (await import("./openCvRuntime")) as unknown as RuntimeModule;
  const module = runtime.compiledWasm?.() ?? null;
  startBandWorkers(
    self.location.href,
    navigator.hardwareConcurrency,
    pagePixels,
    module,
  );
}

self.onmessage = (event: MessageEvent<WorkerRequest>) => {
  if (event.data?.type !== PRINT_PAGE) return void handle(event.data);
  void startBands(event.data).catch((error) =>
    console.warn("Band workers could not be started:", error),
  );
  void handle(event.data).finally(endBandWorkers);
};
