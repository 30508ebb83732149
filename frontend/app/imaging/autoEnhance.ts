// The editor's automatic enhancement: in the image worker when it answers, else on the page.
import { loadImageElement, matFromImage } from "./canvasImages";
import type { Mat } from "./cv";
import { autoEnhanceImageSync } from "./imageOperations";
import { initImageWorker, postWorkerRequest } from "./imageWorkerBridge";
import type { AutoEnhanceOptions } from "./toneEnhance";

async function enhanceInWorker(
  image: Mat,
  options: AutoEnhanceOptions,
): Promise<unknown> {
  await initImageWorker();
  return postWorkerRequest("enhance", { src: image, options });
}

async function matFromDataUrl(url: string): Promise<Mat> {
  let element: HTMLImageElement;
  try {
    element = await loadImageElement(url);
  } catch {
    throw new Error("Failed to convert enhanced dataURL back to Mat");
  }
  return matFromImage(element);
}

// A new Mat: the worker's RGBA decoding of its PNG reply, or the page thread's 3-channel result.
export async function autoEnhanceImage(
  image: Mat,
  options: AutoEnhanceOptions,
): Promise<Mat> {
  let reply: unknown;
  try {
    reply = await enhanceInWorker(image, options);
    if (typeof reply !== "string" || !reply.startsWith("data:image/")) {
      throw new Error("Web Worker sent no image");
    }
  } catch (error) {
    console.warn(
      "Web Worker enhance failed, falling back to sync version:",
      error,
    );
    return autoEnhanceImageSync(image, options);
  }
  return matFromDataUrl(reply);
}
