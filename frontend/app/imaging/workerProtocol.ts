// The image worker's message handling, with the runtime, the decoder and the encoder passed in
// so that the same logic runs in the worker and under test.
import { release, type CV, type Mat } from "./cv";
import type { WorkerReply, WorkerRequest } from "./workerMessages";
import { enhanceColours, type AutoEnhanceOptions } from "./toneEnhance";

export interface WorkerServices {
  loadRuntime: () => Promise<CV>;
  decode: (cv: CV, source: string) => Promise<Mat>;
  encodePng: (cv: CV, image: Mat) => Promise<string>;
  post: (reply: WorkerReply) => void;
}

// The worker's enhancement: a new 3-channel Mat, or a copy of the input when a step fails.
export function enhanceImageInWorker(
  cv: CV,
  image: Mat,
  options: AutoEnhanceOptions = {},
): Mat {
  try {
    return enhanceColours(cv, image, options);
  } catch (error) {
    console.error("Auto Enhance: Error during enhancement:", error);
    return image.clone();
  }
}

function errorText(error: unknown): string {
  return error instanceof Error ? error.message : "Unknown error";
}

async function answer(
  services: WorkerServices,
  request: WorkerRequest,
): Promise<unknown> {
  const cv = await services.loadRuntime();
  let decoded: Mat | null = null;
  let result: Mat | null = null;
  try {
    decoded = await services.decode(cv, request.data?.src as string);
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

export function createMessageHandler(
  services: WorkerServices,
): (request: WorkerRequest) => Promise<void> {
  return async (request) => {
    try {
      const data = await answer(services, request);
      services.post({ type: "success", data, id: request.id });
    } catch (error) {
      services.post({ type: "error", error: errorText(error), id: request.id });
    }
  };
}
