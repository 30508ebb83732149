// The print enhancement's entry point. The analysis, the enhancement and the JPEG encoding of a
// full-resolution photo run in the image worker, so that they do not hold up the page; the page
// thread runs them itself only when the worker does not deliver. Either way the result is the
// same, made by the same pipeline.
import { matToDataURL } from "./canvasImages";
import type { CV, Mat } from "./cv";
import { readyOpenCv } from "./openCvAccess";
import { isImageAnalysis } from "./printAnalysis";
import type { ImageAnalysis } from "./printMeasures";
import {
  enhancePhoto,
  PRINT_JPEG_QUALITY,
  type AppliedSettings,
  type EnhancedPhoto,
  type EnhancementOptions,
} from "./printPipeline";
import { inWorkerElseOnPage, requestWithPixels } from "./printWorker";
import { PRINT_ENHANCEMENT } from "./workerMessages";

export {
  adaptiveDenoise,
  adjustWithSkinProtection,
  printSharpen,
  unsharpMask,
} from "./printFilters";
export {
  brightnessPercent,
  enhanceForPrint,
  gammaFor,
  gammaTable,
  planEnhancement,
  type AppliedSettings,
  type EnhancementOptions,
  type EnhancementPlan,
  type PrintEnhancement,
} from "./printPipeline";

export interface EnhancementResult {
  success: boolean;
  dataUrl: string;
  analysis?: ImageAnalysis;
  appliedSettings: AppliedSettings;
  processingTime: number;
  error?: string;
}

function failure(error: unknown, started: number): EnhancementResult {
  console.error("Professional image enhancement failed:", error);
  return {
    success: false,
    dataUrl: "",
    appliedSettings: {
      brightness: 0,
      contrast: 0,
      saturation: 0,
      sharpening: false,
      denoising: false,
    },
    processingTime: performance.now() - started,
    error: error instanceof Error ? error.message : "Unknown error",
  };
}

function isEnhancedPhoto(value: unknown): value is EnhancedPhoto {
  const photo = value as Partial<EnhancedPhoto> | null;
  return (
    typeof photo === "object" &&
    photo !== null &&
    typeof photo.dataUrl === "string" &&
    photo.dataUrl.startsWith("data:image/") &&
    isImageAnalysis(photo.analysis) &&
    typeof photo.appliedSettings === "object"
  );
}

async function enhanceInWorker(
  image: Mat,
  options: EnhancementOptions,
): Promise<EnhancedPhoto> {
  const reply = await requestWithPixels(PRINT_ENHANCEMENT, image, { options });
  if (!isEnhancedPhoto(reply)) throw new Error("Web Worker sent no result");
  return reply;
}

function enhanceOnPage(
  cv: CV,
  image: Mat,
  options: EnhancementOptions,
): Promise<EnhancedPhoto> {
  return enhancePhoto(cv, image, options, (picture) =>
    matToDataURL(picture, "image/jpeg", PRINT_JPEG_QUALITY),
  );
}

// Always resolves: a failure is a result with `success` false and the error's text.
export async function enhanceImageProfessional(
  image: Mat,
  options: EnhancementOptions,
): Promise<EnhancementResult> {
  const started = performance.now();
  try {
    const cv = await readyOpenCv();
    const { dataUrl, analysis, appliedSettings } = await inWorkerElseOnPage(
      "Web Worker print enhancement failed, falling back to page thread:",
      () => enhanceInWorker(image, options),
      () => enhanceOnPage(cv, image, options),
    );
    return {
      success: true,
      dataUrl,
      analysis,
      appliedSettings,
      processingTime: performance.now() - started,
    };
  } catch (error) {
    return failure(error, started);
  }
}
