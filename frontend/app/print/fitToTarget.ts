// The fill rule: the photo is scaled to cover its target completely, keeping its shape, and
// what lies beyond the target is cut off, equally at both ends unless the canvas moved it.
import type { Mat } from "../imaging/cv";
import { resizeMatInBands } from "../imaging/bandedOperations";
import { requireImageLibrary } from "../imaging/imageOperations";
import { clamp } from "../imaging/pixelMaps";
import { copyRegionInBands, type Region } from "./matRegions";
import { runTasks } from "./safeDeleteMat";

// The target's part of a w × h picture that covers it; positive offsets (the photo lying right
// of or below the window's centre) move the cut towards the photo's left or top edge.
export function coverCut(
  width: number,
  height: number,
  targetWidth: number,
  targetHeight: number,
  offsetX: number,
  offsetY: number,
): Region {
  const left = clamp(
    Math.floor((width - targetWidth) / 2) - offsetX,
    0,
    width - targetWidth,
  );
  const top = clamp(
    Math.floor((height - targetHeight) / 2) - offsetY,
    0,
    height - targetHeight,
  );
  return {
    left,
    top,
    width: Math.min(targetWidth, width - left),
    height: Math.min(targetHeight, height - top),
  };
}

interface Fit {
  width: number;
  height: number;
  cut: Region | null;
}

// The size the photo is resized to and, when it overhangs the target, the part kept. On a
// printer whose rows lie closer or further apart than its columns, a source pixel covers
// `rowsPerColumn` page rows for every page column, so that the photo keeps its shape in
// millimetres.
function fitOf(image: Mat, target: FitTarget): Fit {
  const { width: targetWidth, height: targetHeight } = target;
  const rowsPerColumn = target.rowsPerColumn ?? 1;
  const scale = Math.max(
    targetWidth / image.cols,
    targetHeight / (image.rows * rowsPerColumn),
  );
  const width = Math.round(image.cols * scale);
  const height = Math.round(image.rows * scale * rowsPerColumn);
  const overhangs = width > targetWidth || height > targetHeight;
  return {
    width,
    height,
    cut: overhangs
      ? coverCut(
          width,
          height,
          targetWidth,
          targetHeight,
          target.offsetX,
          target.offsetY,
        )
      : null,
  };
}

// The target in page pixels, the canvas's offsets in page pixels, and the page's rows per
// column (its vertical resolution over its horizontal one; 1 when absent).
export interface FitTarget {
  width: number;
  height: number;
  offsetX: number;
  offsetY: number;
  rowsPerColumn?: number;
}

// Takes the image over and hands back one of exactly the target's size; the photo is resized
// once (in bands where that gives the same bytes) and cut in bands, and each image replaced is
// deleted as soon as its successor exists.
export function fitToTarget(
  image: Mat,
  targetWidth: number,
  targetHeight: number,
  offsetX: number,
  offsetY: number,
  rowsPerColumn = 1,
): Promise<Mat> {
  return fitToTargetOf(image, {
    width: targetWidth,
    height: targetHeight,
    offsetX,
    offsetY,
    rowsPerColumn,
  });
}

export function fitToTargetOf(image: Mat, target: FitTarget): Promise<Mat> {
  const cv = requireImageLibrary();
  const fit = fitOf(image, target);
  return runTasks(image, [
    (photo) =>
      photo.cols === fit.width && photo.rows === fit.height
        ? photo
        : resizeMatInBands(photo, fit.width, fit.height),
    (photo) => (fit.cut ? copyRegionInBands(cv, photo, fit.cut) : photo),
  ]);
}
