// The image worker: decodes photos (workerDecode.ts) or takes raw pixels, runs the request on its
// own copy of the image runtime, and encodes pictures with the worker's own canvas.
import { pageBandsOf } from "../print/pageBands";
import type { PostedPage } from "../print/printedPage";
import type { PageLayout } from "../print/printPage";
import { endBandEncoders, startBandEncoders } from "./bandEncoders";
import { SHARED_STEPS, startBandWorkers } from "./bandWorkers";
import { canvasPixels } from "./canvasPixels";
import { base64Of } from "./dataUrls";
import { release, type CV, type Mat } from "./cv";
import { canvasBytes, pageJpeg } from "./pageJpeg";
import { postText } from "./postedText";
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

const dataUrlOf = (type: string, bytes: Uint8Array) =>
  `data:${type};base64,${base64OfBytes(bytes)}`;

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
    return dataUrlOf(type, await canvasBytes(canvas, type, quality));
  } finally {
    release(rgba);
  }
}

// The page drawn by the page thread's own drawing code, on offscreen canvases: in bands that
// encode workers encode, or whole.
async function composePage(
  cv: CV,
  photo: Mat,
  layout: PageLayout,
  enlargement: Enlargement | null,
): Promise<string> {
  const bytes = await pageJpeg(cv, photo, layout, enlargement);
  return dataUrlOf("image/jpeg", bytes);
}

const postPage = async (page: string): Promise<PostedPage> => ({
  posted: await postText(base64Of(page)),
});

const handle = createMessageHandler({
  loadRuntime: (compiled) => loadWorkerRuntime(undefined, compiled),
  decode: decodeImageSource,
  encodePng: (cv, image) => encodeDataUrl(cv, image, "image/png"),
  encodeJpeg: (cv, image, quality) =>
    encodeDataUrl(cv, image, "image/jpeg", quality),
  composePage,
  postPage,
  shared: SHARED_STEPS,
  post: (reply, transfer = []) => self.postMessage(reply, { transfer }),
});

// The page's size as its request gives it, before anything of it is checked.
function requestedPage(request: WorkerRequest) {
  const page = (request.data?.order as { layout?: { page?: unknown } })?.layout
    ?.page as { width?: unknown; height?: unknown } | undefined;
  return { width: Number(page?.width), height: Number(page?.height) };
}

// A page's bands are shared with band workers, started with this worker's compiled runtime as
// soon as a page is asked for, so that they load while the photo is decoded.
async function startBands(request: WorkerRequest): Promise<void> {
  const page = requestedPage(request);
  const pagePixels = page.width * page.height;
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

// A page of more than one band is encoded by encode workers, started now so that they are
// ready when its drawing ends.
function startEncoders(request: WorkerRequest): void {
  const { height } = requestedPage(request);
  if (Number.isFinite(height) && pageBandsOf(height).length > 1)
    startBandEncoders(navigator.hardwareConcurrency);
}

self.onmessage = (event: MessageEvent<WorkerRequest>) => {
  if (event.data?.type !== PRINT_PAGE) return void handle(event.data);
  startEncoders(event.data);
  void startBands(event.data).catch((error) =>
    console.warn("Band workers could not be started:", error),
  );
  void handle(event.data).finally(endBandEncoders);
};
