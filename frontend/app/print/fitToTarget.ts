// The fill rule: the photo is scaled to cover its target completely, keeping its shape, and
// what lies beyond the target is cut off, equally at both ends unless the canvas moved it.
import type { Mat } from "../imaging/cv";
import { resizeMatInBands } from "../imaging/bandedOperations";
import { requireImageLibrary } from "../imaging/imageOperations";
import { clamp } from "../imaging/pixelMaps";
import { copyRegionInBands, isWholeImage, type Region } from "./matRegions";
import { runTasks, type ImageTask } from "./safeDeleteMat";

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

// The target in page pixels, the canvas's offsets in page pixels, and the page's rows per
// column (its vertical resolution over its horizontal one; 1 when absent).
export interface FitTarget {
  width: number;
  height: number;
  offsetX: number;
  offsetY: number;
  rowsPerColumn?: number;
}

// How a picture fills its target: the whole pixels of the picture that the target shows, the
// size they are resized to, and the target's part of that resized region (null when it is the
// whole of it). Only the shown part is ever resized, so no work goes into pixels that are cut
// off afterwards.
export interface FitPlan {
  region: Region;
  width: number;
  height: number;
  cut: Region | null;
  // The target's part of the whole picture scaled to cover it, and the scale of each axis.
  cover: Region;
  scaleX: number;
  scaleY: number;
}

interface Span {
  from: number;
  length: number;
  // Where the cut starts within the resized span, and the resized span's length.
  cutFrom: number;
  resized: number;
}

// One axis: the cut [start, start + length) of the picture scaled to cover the target, as whole
// picture pixels widened outwards, and where the cut then lies within them once resized.
function spanOf(
  start: number,
  length: number,
  scale: number,
  limit: number,
): Span {
  const from = clamp(Math.floor(start / scale), 0, limit - 1);
  const to = clamp(Math.ceil((start + length) / scale), from + 1, limit);
  const cutFrom = Math.max(0, Math.round(start - from * scale));
  const resized = Math.max(Math.round((to - from) * scale), cutFrom + length);
  return { from, length: to - from, cutFrom, resized };
}

// On a printer whose rows lie closer or further apart than its columns, a source pixel covers
// `rowsPerColumn` page rows for every page column, so that the photo keeps its shape in
// millimetres.
export function fitPlanOf(
  cols: number,
  rows: number,
  target: FitTarget,
): FitPlan {
  const rowsPerColumn = target.rowsPerColumn ?? 1;
  const scale = Math.max(
    target.width / cols,
    target.height / (rows * rowsPerColumn),
  );
  const scaleY = scale * rowsPerColumn;
  const cover = coverCut(
    Math.round(cols * scale),
    Math.round(rows * scaleY),
    target.width,
    target.height,
    target.offsetX,
    target.offsetY,
  );
  const x = spanOf(cover.left, cover.width, scale, cols);
  const y = spanOf(cover.top, cover.height, scaleY, rows);
  const whole =
    x.cutFrom === 0 &&
    y.cutFrom === 0 &&
    x.resized === cover.width &&
    y.resized === cover.height;
  return {
    region: { left: x.from, top: y.from, width: x.length, height: y.length },
    width: x.resized,
    height: y.resized,
    cut: whole ? null : { left: x.cutFrom, top: y.cutFrom, ...sizeOf(cover) },
    cover,
    scaleX: scale,
    scaleY,
  };
}

const sizeOf = (region: Region) => ({
  width: region.width,
  height: region.height,
});

const isResize = (plan: FitPlan) =>
  plan.width !== plan.region.width || plan.height !== plan.region.height;

// The plan's region resized, read straight from the photo: a view of the region is resized
// without being copied first.
async function regionResized(photo: Mat, plan: FitPlan): Promise<Mat> {
  const cv = requireImageLibrary();
  if (isWholeImage(photo, plan.region))
    return resizeMatInBands(photo, plan.width, plan.height);
  const { left, top, width, height } = plan.region;
  const view = photo.roi(new cv.Rect(left, top, width, height));
  try {
    return await resizeMatInBands(view, plan.width, plan.height);
  } finally {
    view.delete();
  }
}

const regionCopy =
  (plan: FitPlan): ImageTask =>
  (photo) =>
    isWholeImage(photo, plan.region)
      ? photo
      : copyRegionInBands(requireImageLibrary(), photo, plan.region);

const cutTask =
  (plan: FitPlan): ImageTask =>
  (photo) =>
    plan.cut
      ? copyRegionInBands(requireImageLibrary(), photo, plan.cut)
      : photo;

// Whether the target holds more pixels than the part of the picture it shows.
function enlarges(plan: FitPlan): boolean {
  const { width, height } = plan.cut ?? plan;
  return width * height > plan.region.width * plan.region.height;
}

// The fit with the finishing steps where they see the fewest pixels: on the target when the
// photo is shrunk to it, on the photo's own shown region before it is enlarged.
function fitSteps(plan: FitPlan, finish: ImageTask[]): ImageTask[] {
  const resize: ImageTask = (photo) => regionResized(photo, plan);
  if (!isResize(plan)) return [regionCopy(plan), ...finish, cutTask(plan)];
  // Without steps to place first, the region is resized straight from the photo, uncopied.
  if (!enlarges(plan) || finish.length === 0)
    return [resize, cutTask(plan), ...finish];
  const resizeWhole = (photo: Mat) =>
    resizeMatInBands(photo, plan.width, plan.height);
  return [regionCopy(plan), ...finish, resizeWhole, cutTask(plan)];
}

// Takes the image over and hands back one of exactly the target's size; each image replaced is
// deleted as soon as its successor exists.
function fitToTargetOf(image: Mat, target: FitTarget): Promise<Mat> {
  const plan = fitPlanOf(image.cols, image.rows, target);
  return runTasks(image, fitSteps(plan, []));
}

// An enlargement left to the page's drawing: the part of the photo, in its own pixels and not
// rounded, that is drawn over the target of the given size in page pixels.
export interface Enlargement {
  source: Region;
  width: number;
  height: number;
}

export interface FittedPhoto {
  photo: Mat;
  enlargement: Enlargement | null;
}

function enlargementOf(plan: FitPlan): Enlargement {
  const { cover, scaleX, scaleY, region } = plan;
  return {
    source: {
      left: cover.left / scaleX - region.left,
      top: cover.top / scaleY - region.top,
      width: cover.width / scaleX,
      height: cover.height / scaleY,
    },
    width: cover.width,
    height: cover.height,
  };
}

// The canvas's own resampling is left only enlargements: shrinking, it keeps fine stripes that
// area averaging turns grey.
const enlargesBothAxes = (plan: FitPlan) =>
  plan.scaleX >= 1 && plan.scaleY >= 1 && enlarges(plan);

// The photo fitted for the page and finished by the steps given, on as few pixels as the
// target allows. A photo shrunk to its target is resized here by area averaging; an enlarged
// one is only cut to its shown part and finished, and the page's drawing scales it as it draws
// it, so that the enlarged pixels never exist as an image of their own. Takes the image over.
export async function fitForPage(
  image: Mat,
  target: FitTarget,
  finish: ImageTask[],
): Promise<FittedPhoto> {
  const plan = fitPlanOf(image.cols, image.rows, target);
  if (!enlargesBothAxes(plan))
    return {
      photo: await runTasks(image, fitSteps(plan, finish)),
      enlargement: null,
    };
  const photo = await runTasks(image, [regionCopy(plan), ...finish]);
  return { photo, enlargement: enlargementOf(plan) };
}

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
