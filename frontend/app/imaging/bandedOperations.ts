// The page thread's adjustments and turn for large photos: the same bytes as the whole-image
// operations, made band by band with a yield between bands. Each leaves its input untouched
// and returns a new Mat that the caller deletes.
import { release, type CV, type Mat } from "./cv";
import {
  adjusted,
  requireImageLibrary,
  resized,
  resizeMat,
  rotationMatrix,
  turnWarp,
  type ImageAdjustments,
} from "./imageOperations";
import { areaBands, type AreaPlan } from "./areaBands";
import { sharedHandle } from "./matCopies";
import { bandRows } from "./pixelImages";
import { fillInRowBands, withRows } from "./rowBands";
import { bandMap, exactRows, inverseMap } from "./turnBands";

// Per-pixel work, so each band of rows is adjusted on its own; the input unadjusted (a shared
// handle) on failure, as with the whole-image operation.
export async function applyImageAdjustmentsInBands(
  image: Mat,
  adjustments: ImageAdjustments,
): Promise<Mat> {
  const cv = requireImageLibrary();
  try {
    return await fillInRowBands(
      cv,
      image.rows,
      image.cols,
      image.type(),
      (top, count) =>
        withRows(cv, image, top, count, (rows) =>
          adjusted(cv, rows, adjustments),
        ),
    );
  } catch (error) {
    console.error("Failed to apply image adjustments:", error);
    return sharedHandle(image);
  }
}

// The destination rows from top on under the band's own inverse map.
function warpRows(
  cv: CV,
  image: Mat,
  map: readonly number[],
  top: number,
  count: number,
  cols: number,
): Mat {
  const matrix = cv.matFromArray(2, 3, cv.CV_64F, bandMap(map, top));
  try {
    return turnWarp(cv, image, matrix, count, cv.WARP_INVERSE_MAP, cols);
  } finally {
    release(matrix);
  }
}

function stacked(cv: CV, upper: Mat, lower: Mat): Mat {
  const parts = new cv.MatVector();
  const result = new cv.Mat();
  try {
    parts.push_back(upper);
    parts.push_back(lower);
    cv.vconcat(parts, result);
    return result;
  } catch (error) {
    release(result);
    throw error;
  } finally {
    parts.delete();
    release(upper, lower);
  }
}

// The turned rows from top on (of the image's width unless given), split where a band's map
// would round a row differently.
export function turnedRows(
  cv: CV,
  image: Mat,
  map: readonly number[],
  top: number,
  count: number,
  cols: number = image.cols,
): Mat {
  const exact = exactRows(map, top, count);
  const upper = warpRows(cv, image, map, top, exact, cols);
  if (exact === count) return upper;
  let lower: Mat;
  try {
    lower = turnedRows(cv, image, map, top + exact, count - exact, cols);
  } catch (error) {
    release(upper);
    throw error;
  }
  return stacked(cv, upper, lower);
}

// The inverse of the turn's forward matrix, as warpAffine derives it.
function turnMap(cv: CV, image: Mat, angle: number): number[] {
  const matrix = rotationMatrix(cv, image, angle);
  try {
    return inverseMap(Array.from(matrix.data64F));
  } finally {
    release(matrix);
  }
}

// A new cols × rows image whose pixels the inverse map takes from the image, made by bands of
// destination rows: each output pixel depends on its own mapping only. Uncovered pixels are
// opaque white.
export function warpMatInBands(
  image: Mat,
  map: readonly number[],
  cols: number,
  rows: number,
): Promise<Mat> {
  const cv = requireImageLibrary();
  return fillInRowBands(cv, rows, cols, image.type(), (top, count) =>
    turnedRows(cv, image, map, top, count, cols),
  );
}

// `rotateMat` by bands of destination rows.
export function rotateMatInBands(image: Mat, angle: number): Promise<Mat> {
  const map = turnMap(requireImageLibrary(), image, angle);
  return warpMatInBands(image, map, image.cols, image.rows);
}

// The rows of the plan's band from top on, resized from the band's own window of source rows.
function areaRows(
  cv: CV,
  image: Mat,
  plan: AreaPlan,
  width: number,
  top: number,
): Mat {
  const band = plan.bands[top / plan.height];
  const window = image.roi(
    new cv.Rect(0, band.sourceTop, image.cols, band.sourceRows),
  );
  try {
    return resized(cv, window, new cv.Size(width, band.count), cv.INTER_AREA);
  } finally {
    release(window);
  }
}

// `resizeMat` by bands of destination rows where the shrinking area resize allows it exactly;
// otherwise (an enlargement, a whole-number scale, a scale whose bands would weigh rows
// otherwise) the resize is made whole.
export async function resizeMatInBands(
  image: Mat,
  width: number,
  height: number,
): Promise<Mat> {
  const cv = requireImageLibrary();
  const shrinks = width >= 1 && width <= image.cols && height < image.rows;
  const plan = shrinks
    ? areaBands(image.rows, height, bandRows(width * image.elemSize()))
    : null;
  if (!plan) return resizeMat(image, width, height);
  return fillInRowBands(
    cv,
    height,
    width,
    image.type(),
    (top) => areaRows(cv, image, plan, width, top),
    plan.height,
  );
}
