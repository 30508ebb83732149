// Copies of rectangular parts of working images.
import type { CV, Mat } from "../imaging/cv";
import { deepCopy } from "../imaging/matCopies";
import { fillInRowBands } from "../imaging/rowBands";

export interface Region {
  left: number;
  top: number;
  width: number;
  height: number;
}

export const isWholeImage = (image: Mat, region: Region) =>
  region.left === 0 &&
  region.top === 0 &&
  region.width === image.cols &&
  region.height === image.rows;

// A new Mat holding a copy of the region's pixels; the view into the image is deleted at once.
export function copyRegion(cv: CV, image: Mat, region: Region): Mat {
  const view = image.roi(
    new cv.Rect(region.left, region.top, region.width, region.height),
  );
  try {
    return deepCopy(view);
  } finally {
    view.delete();
  }
}

// The same copy made band by band, yielding between bands.
export function copyRegionInBands(
  cv: CV,
  image: Mat,
  region: Region,
): Promise<Mat> {
  return fillInRowBands(
    cv,
    region.height,
    region.width,
    image.type(),
    (top, count) =>
      image.roi(
        new cv.Rect(region.left, region.top + top, region.width, count),
      ),
  );
}
