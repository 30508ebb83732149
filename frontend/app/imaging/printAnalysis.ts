// Measures a photo before it is enhanced for print. The measuring runs in the image worker, so
// that a full-resolution photo does not hold up the page; the page thread measures it itself
// only when the worker does not deliver. Nothing here changes the image.
import type { Mat } from "./cv";
import { readyOpenCv } from "./openCvAccess";
import { measureForPrint } from "./analysisBands";
import type { ImageAnalysis } from "./printMeasures";
import { inWorkerElseOnPage, requestWithPixels } from "./printWorker";
import { PRINT_ANALYSIS } from "./workerMessages";

export { computeHistogram, histogramSkewness } from "./histogram";
export { getOpenCv } from "./openCvAccess";
export {
  detectSkinTone,
  detectSky,
  detectText,
  estimateNoise,
  extractDominantColors,
  toRgb,
} from "./printDetectors";
export { measureForPrint } from "./analysisBands";
export {
  classifyImageType,
  type AnalysisMeasures,
  type ImageAnalysis,
  type ImageType,
} from "./printMeasures";

export function isImageAnalysis(value: unknown): value is ImageAnalysis {
  const analysis = value as Partial<ImageAnalysis> | null;
  return (
    typeof analysis === "object" &&
    analysis !== null &&
    typeof analysis.brightness === "number" &&
    typeof analysis.imageType === "string"
  );
}

async function analyzeInWorker(image: Mat): Promise<ImageAnalysis> {
  const reply = await requestWithPixels(PRINT_ANALYSIS, image);
  if (!isImageAnalysis(reply)) throw new Error("Web Worker sent no analysis");
  return reply;
}

// The analysis of an RGBA photo; rejects when the runtime is missing or a measurement fails.
export async function analyzeImageForPrint(image: Mat): Promise<ImageAnalysis> {
  const cv = await readyOpenCv();
  return inWorkerElseOnPage(
    "Web Worker print analysis failed, falling back to page thread:",
    () => analyzeInWorker(image),
    () => measureForPrint(cv, image),
  );
}
