// The runtime as the print analysis and enhancement take it.
import type { CV } from "./cv";
import {
  ensureImageLibraryLoaded,
  getImageLibrary,
  isImageLibraryAvailable,
} from "./imageLibrary";

export function getOpenCv(): CV {
  const cv = getImageLibrary();
  if (!cv) throw new Error("OpenCV is not loaded");
  return cv;
}

// Waits for the page's runtime and takes it; "OpenCV is not ready" when it is not usable.
export async function readyOpenCv(): Promise<CV> {
  await ensureImageLibraryLoaded();
  if (!isImageLibraryAvailable()) throw new Error("OpenCV is not ready");
  return getOpenCv();
}
