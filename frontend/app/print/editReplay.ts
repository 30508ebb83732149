// The user's edits replayed on the photo's original file: each crop with its turn, then
// brightness, contrast and saturation.
import {
  applyImageAdjustmentsInBands,
  warpMatInBands,
} from "../imaging/bandedOperations";
import type { Mat } from "../imaging/cv";
import { requireImageLibrary } from "../imaging/imageOperations";
import { clamp } from "../imaging/pixelMaps";
import type {
  CropRect,
  OperationState,
  PhotoAdjustments,
} from "../library/libraryPhoto";
import { cropCutOf, cutSourceMap, isPlainCut } from "./cropCut";
import { cropsOf } from "./cropHistory";
import {
  copyRegion,
  copyRegionInBands,
  isWholeImage,
  type Region,
} from "./matRegions";
import { runTasks, type ImageTask } from "./safeDeleteMat";

type Fractions = Pick<CropRect, "x" | "y" | "width" | "height">;

// The rectangle's fractions as pixels of a W × H image, cut at its edges and at least one
// pixel wide and high.
export function cropRegion(
  width: number,
  height: number,
  rect: Fractions,
): Region {
  const left = clamp(Math.round(rect.x * width), 0, width - 1);
  const top = clamp(Math.round(rect.y * height), 0, height - 1);
  return {
    left,
    top,
    width: clamp(Math.round(rect.width * width), 1, width - left),
    height: clamp(Math.round(rect.height * height), 1, height - top),
  };
}

// A new Mat: the part of the image that the rectangle's fractions select.
export function cropMatNormalized(image: Mat, rect: Fractions): Mat {
  const cv = requireImageLibrary();
  return copyRegion(cv, image, cropRegion(image.cols, image.rows, rect));
}

// Each crop cuts as the crop dialog cut its result: an unturned rectangle inside the picture as
// a copy of its pixels, any other through the turn about its centre. Every step runs in bands,
// so that the page is never held for long.
function cropStep(rect: CropRect): ImageTask {
  if (isPlainCut(rect)) {
    return (image) => {
      const region = cropRegion(image.cols, image.rows, rect);
      return isWholeImage(image, region)
        ? image
        : copyRegionInBands(requireImageLibrary(), image, region);
    };
  }
  return (image) => {
    const cut = cropCutOf(rect, image.cols, image.rows);
    return warpMatInBands(image, cutSourceMap(cut), cut.width, cut.height);
  };
}

const isNeutral = (a: PhotoAdjustments) =>
  a.brightness === 0 && a.contrast === 0 && a.saturation === 0;

// The crops given, first to last, as steps on the picture.
export const cropTasks = (crops: CropRect[]): ImageTask[] =>
  crops.map(cropStep);

function editSteps(state: OperationState): ImageTask[] {
  const steps = cropTasks(cropsOf(state));
  const adjustments = state.adjustments;
  // Neutral adjustments would only copy the picture.
  if (adjustments && !isNeutral(adjustments)) {
    steps.push((image) => applyImageAdjustmentsInBands(image, adjustments));
  }
  return steps;
}

// Takes the image over and hands back the edited one: each image it replaces is deleted as
// soon as its successor exists, and on failure the one it holds. Without edits to replay the
// image itself comes back.
export async function replayEditOperations(
  image: Mat,
  operationState: OperationState | null | undefined,
): Promise<Mat> {
  if (!operationState) return image;
  return runTasks(image, editSteps(operationState));
}
