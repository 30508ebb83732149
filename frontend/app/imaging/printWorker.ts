// The page's side of the print operations in the image worker: the photo goes over as raw
// pixels, and the page thread does the work itself only when the worker does not deliver.
import type { Mat } from "./cv";
import { initImageWorker, postWorkerRequest } from "./imageWorkerBridge";
import { pixelImageOf } from "./pixelImages";

// Sends the photo's pixels with the request; resolves with the reply's data.
export async function requestWithPixels(
  type: string,
  image: Mat,
  extra: Record<string, unknown> = {},
): Promise<unknown> {
  await initImageWorker();
  const pixels = await pixelImageOf(image);
  return postWorkerRequest(type, { image: pixels, ...extra }, pixels.pieces);
}

// The worker's answer, or, after a warning, the page thread's when the worker fails in any way.
export async function inWorkerElseOnPage<T>(
  warning: string,
  inWorker: () => Promise<T>,
  onPage: () => T | Promise<T>,
): Promise<T> {
  try {
    return await inWorker();
  } catch (error) {
    console.warn(warning, error);
  }
  return onPage();
}
