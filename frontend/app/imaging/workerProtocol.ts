// The image worker's message handling, with the runtime, the decoder and the encoders passed in
// so that the same logic runs in the worker and under test.
import { carryOutPageOrder } from "../print/pageOrder";
import type { Enlargement } from "../print/fitToTarget";
import type { PageLayout } from "../print/printPage";
import type { PostedPage } from "../print/printedPage";
import { release, type CV, type Mat } from "./cv";
import { finishedBandPixels, isBandRequest } from "./finishBands";
import { errorText } from "./errorText";
import { sharedHandle } from "./matCopies";
import { isKeptFile } from "./keptFile";
import { isKeptPixels, type PhotoSource } from "./keptPixels";
import { matFromPixelImage } from "./pixelImages";
import { measureForPrint } from "./analysisBands";
import { isAnalysisBandRequest, tallyOfWindow } from "./analysisTally";
import {
  enhancePhoto,
  PRINT_JPEG_QUALITY,
  type SharedSteps,
  type EnhancementOptions,
} from "./printPipeline";
import {
  PLAN_ENHANCEMENT,
  PRINT_ANALYSIS,
  PRINT_ANALYSIS_BAND,
  PRINT_BAND,
  PRINT_ENHANCEMENT,
  PRINT_PAGE,
  WORKER_RUNTIME,
  type WorkerReply,
  type WorkerRequest,
} from "./workerMessages";
import {
  enhanceColours,
  planEnhancement,
  type AutoEnhanceOptions,
} from "./toneEnhance";

export interface WorkerServices {
  loadRuntime: (compiled?: WebAssembly.Module | null) => Promise<CV>;
  // A photo's data URL, or the pixels or file the back end keeps of it, as a new RGBA Mat,
  // upright.
  decode: (source: PhotoSource) => Promise<Mat>;
  encodePng: (cv: CV, image: Mat) => Promise<string>;
  encodeJpeg: (cv: CV, image: Mat, quality: number) => Promise<string>;
  // The printed page drawn around the fitted photo, as a JPEG data URL.
  composePage: (
    cv: CV,
    photo: Mat,
    layout: PageLayout,
    enlargement: Enlargement | null,
  ) => Promise<string>;
  // Hands a page's data URL to the application for the print command to name.
  postPage: (page: string) => Promise<PostedPage>;
  // The print enhancement's analysis and colour steps of a page, when the worker shares them
  // out.
  shared?: SharedSteps;
  post: (reply: WorkerReply, transfer?: Transferable[]) => void;
}

// The worker's enhancement: a new 3-channel Mat, or the input unchanged (a shared handle) when
// a step fails.
export function enhanceImageInWorker(
  cv: CV,
  image: Mat,
  options: AutoEnhanceOptions = {},
): Mat {
  try {
    return enhanceColours(cv, image, options);
  } catch (error) {
    console.error("Auto Enhance: Error during enhancement:", error);
    return sharedHandle(image);
  }
}

type PixelOperation = (
  cv: CV,
  image: Mat,
  data: Record<string, unknown>,
  services: WorkerServices,
) => unknown;

// Operations on a photo sent as raw pixels or as its file's data URL; their replies carry no
// pixels back. An operation may take the photo over and delete it.
const PIXEL_OPERATIONS: Record<string, PixelOperation> = {
  [PRINT_ANALYSIS]: (cv, image) => measureForPrint(cv, image),
  [PLAN_ENHANCEMENT]: (cv, image, data) =>
    planEnhancement(cv, image, data.options as AutoEnhanceOptions),
  [PRINT_ENHANCEMENT]: (cv, image, data, services) =>
    enhancePhoto(cv, image, data.options as EnhancementOptions, (picture) =>
      services.encodeJpeg(cv, picture, PRINT_JPEG_QUALITY),
    ),
  // A page asked for `posted` goes to the application from here, never through the page.
  [PRINT_PAGE]: async (cv, image, data, services) => {
    const page = await carryOutPageOrder(
      cv,
      image,
      data.order,
      (photo, layout, enlargement) =>
        services.composePage(cv, photo, layout, enlargement),
      services.shared,
    );
    return data.posted === true ? services.postPage(page) : page;
  },
  [PRINT_ANALYSIS_BAND]: (cv, image, data) => {
    if (!isAnalysisBandRequest(data, image))
      throw new Error("Invalid analysis band request");
    return tallyOfWindow(cv, image, data.band, data.photoRows);
  },
  [PRINT_BAND]: (cv, image, data) => {
    if (!isBandRequest(data)) throw new Error("Invalid band request");
    return finishedBandPixels(cv, image, data.band, data.plan, data.dpi);
  },
};

// The buffers of a reply that carries pixels move back rather than being copied.
function transferOf(data: unknown): Transferable[] {
  const pieces = (data as { pieces?: unknown } | null)?.pieces;
  return Array.isArray(pieces) ? (pieces as ArrayBuffer[]) : [];
}

// The photo of a request: its data URL decoded here, or the back end's pixels or file fetched
// here, when it comes as one of them, else the pixels sent with it.
function photoOf(
  cv: CV,
  data: Record<string, unknown> | undefined,
  services: WorkerServices,
): Mat | Promise<Mat> {
  const source = data?.source;
  if (typeof source === "string" || isKeptPixels(source) || isKeptFile(source))
    return services.decode(source);
  return matFromPixelImage(cv, data?.image);
}

async function answerWithPixels(
  cv: CV,
  operation: PixelOperation,
  request: WorkerRequest,
  services: WorkerServices,
): Promise<unknown> {
  const image = await photoOf(cv, request.data, services);
  try {
    return await operation(cv, image, request.data, services);
  } finally {
    release(image);
  }
}

async function answerEnhance(
  cv: CV,
  request: WorkerRequest,
  services: WorkerServices,
): Promise<unknown> {
  let decoded: Mat | null = null;
  let result: Mat | null = null;
  try {
    decoded = await services.decode(request.data?.src as string);
    if (request.type !== "enhance") {
      throw new Error(`Unknown worker message type: ${request.type}`);
    }
    const options = request.data.options as AutoEnhanceOptions | undefined;
    result = enhanceImageInWorker(cv, decoded, options);
    return await services.encodePng(cv, result);
  } finally {
    release(decoded, result);
  }
}

async function answer(
  services: WorkerServices,
  request: WorkerRequest,
): Promise<unknown> {
  const cv = await services.loadRuntime();
  const operation = Object.hasOwn(PIXEL_OPERATIONS, request.type)
    ? PIXEL_OPERATIONS[request.type]
    : null;
  if (operation) return answerWithPixels(cv, operation, request, services);
  return answerEnhance(cv, request, services);
}

export function createMessageHandler(
  services: WorkerServices,
): (request: WorkerRequest) => Promise<void> {
  return async (request) => {
    if (request?.type === WORKER_RUNTIME) {
      // A runtime that does not load fails each request with its reason.
      const module = request.data?.module;
      const compiled = module instanceof WebAssembly.Module ? module : null;
      await services.loadRuntime(compiled).catch(() => undefined);
      return;
    }
    try {
      const data = await answer(services, request);
      services.post(
        { type: "success", data, id: request.id },
        transferOf(data),
      );
    } catch (error) {
      services.post({ type: "error", error: errorText(error), id: request.id });
    }
  };
}
