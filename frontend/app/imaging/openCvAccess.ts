// The runtime as the print analysis and enhancement take it.
import type { CV } from "./cv";
import { getImageLibrary } from "./imageLibrary";

export function getOpenCv(): CV {
  const cv = getImageLibrary();
  if (!cv) throw new Error("OpenCV is not loaded");
  return cv;
}
