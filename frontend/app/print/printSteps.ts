// The print's steps after the crop and turn, the same in the image worker and on the page
// thread: the editor's Auto Enhance when the user chose it, the user's adjustments after it (as
// the screen applies them), and the print enhancement.
import { release, type CV, type Mat } from "../imaging/cv";
import { adjusted } from "../imaging/imageOperations";
import { putColourChannels } from "../imaging/pixelMaps";
import {
  enhanceForPrint,
  enhanceForPrintWith,
  type SharedSteps,
  type EnhancementOptions,
} from "../imaging/printPipeline";
import {
  DEFAULT_AUTO_ENHANCE_OPTIONS,
  enhanceColours,
} from "../imaging/toneEnhance";
import type { PhotoAdjustments } from "../library/libraryPhoto";
import { replayLog } from "./composeLogger";
import type { ImageTask } from "./safeDeleteMat";

export interface PrintFinish {
  autoEnhance: boolean;
  adjustments: PhotoAdjustments | null;
  enhancement: EnhancementOptions;
}

const isNeutral = (a: PhotoAdjustments) =>
  a.brightness === 0 && a.contrast === 0 && a.saturation === 0;

// Enhanced colour channels put back over the picture's own, which the step owns, so that its
// alpha stays and transparent parts still land on the white page, without a second picture of
// its size.
function withOwnAlpha(cv: CV, source: Mat, rgb: Mat): Mat {
  if (source.channels() !== 4) return rgb;
  try {
    putColourChannels(cv, rgb, source);
    return source;
  } finally {
    release(rgb);
  }
}

// The screen's Auto Enhance: what the user saw must be printed, so a failure fails the print.
function autoEnhanced(cv: CV, image: Mat): Mat {
  const rgb = enhanceColours(cv, image, DEFAULT_AUTO_ENHANCE_OPTIONS);
  return withOwnAlpha(cv, image, rgb);
}

// The print enhancement is the print's own addition to what the screen shows: without it the
// page still shows the user's picture, so a failure only costs the enhancement. Shared steps
// given make the analysis and the colour steps in a way of their own to the same results.
async function printEnhanced(
  cv: CV,
  image: Mat,
  options: EnhancementOptions,
  shared?: SharedSteps,
): Promise<Mat> {
  try {
    const { rgb } = shared
      ? await enhanceForPrintWith(cv, image, options, shared)
      : enhanceForPrint(cv, image, options);
    return withOwnAlpha(cv, image, rgb);
  } catch (error) {
    replayLog.warn(
      "Professional enhancement failed, continuing with manual adjustments:",
      error,
    );
    return image;
  }
}

export function finishSteps(
  cv: CV,
  finish: PrintFinish,
  shared?: SharedSteps,
): ImageTask[] {
  const steps: ImageTask[] = [];
  if (finish.autoEnhance) steps.push((image) => autoEnhanced(cv, image));
  const adjustments = finish.adjustments;
  // Neutral adjustments would only copy the picture.
  if (adjustments && !isNeutral(adjustments))
    steps.push((image) => adjusted(cv, image, adjustments));
  steps.push((image) => printEnhanced(cv, image, finish.enhancement, shared));
  return steps;
}

export const isFiniteNumber = (value: unknown) =>
  typeof value === "number" && Number.isFinite(value);

function isAdjustments(value: unknown): value is PhotoAdjustments {
  const a = value as Partial<PhotoAdjustments> | null;
  return (
    typeof a === "object" &&
    a !== null &&
    isFiniteNumber(a.brightness) &&
    isFiniteNumber(a.contrast) &&
    isFiniteNumber(a.saturation)
  );
}

export function isPrintFinish(value: unknown): value is PrintFinish {
  const finish = value as Partial<PrintFinish> | null;
  return (
    typeof finish === "object" &&
    finish !== null &&
    typeof finish.autoEnhance === "boolean" &&
    (finish.adjustments === null || isAdjustments(finish.adjustments)) &&
    typeof finish.enhancement === "object" &&
    finish.enhancement !== null &&
    isFiniteNumber(finish.enhancement.targetDPI)
  );
}
