// The page thread's basic image operations. Each leaves its input untouched and returns a new
// Mat that the caller deletes; temporaries are deleted inside, also on failure. Where an
// operation has nothing to change, what it returns is a second handle on the input's pixels
// (`sharedHandle`), not a copy: callers read results and never write into them.
import { release, type CV, type Mat } from "./cv";
import { getImageLibrary, isImageLibraryAvailable } from "./imageLibrary";
import { sharedHandle } from "./matCopies";
import {
  adjustmentTable,
  applyColourTable,
  brightnessOffset,
  onColourChannels,
  percentFactor,
} from "./pixelMaps";
import {
  assessQuality,
  enhanceColours,
  measureTone,
  normaliseTones,
  scaleSaturation,
  type AutoEnhanceOptions,
  type ImageQuality,
  type ImageStats,
} from "./toneEnhance";

export interface ImageAdjustments {
  brightness: number;
  contrast: number;
  saturation: number;
}

// The runtime for a synchronous operation, or the error that it is not there.
export function requireImageLibrary(): CV {
  if (!isImageLibraryAvailable()) throw new Error("Image Library is not ready");
  return getImageLibrary();
}

// The adjustments on one image, failures passed on; a new Mat, or a shared handle on the input
// when they change nothing.
export function adjusted(cv: CV, image: Mat, a: ImageAdjustments): Mat {
  const unchanged =
    percentFactor(a.contrast) === 1 && brightnessOffset(a.brightness) === 0;
  let result = unchanged
    ? sharedHandle(image)
    : applyColourTable(cv, image, adjustmentTable(a.brightness, a.contrast));
  if (a.saturation !== 0) {
    const sFactor = percentFactor(a.saturation);
    const tone = result;
    try {
      result = onColourChannels(cv, tone, (rgb) =>
        scaleSaturation(cv, rgb, sFactor),
      );
    } finally {
      release(tone);
    }
  }
  return result;
}

// The user's brightness, contrast and saturation, in percent; the input unadjusted (a shared
// handle) on failure.
export function applyImageAdjustments(
  image: Mat,
  adjustments: ImageAdjustments,
): Mat {
  const cv = requireImageLibrary();
  try {
    return adjusted(cv, image, adjustments);
  } catch (error) {
    console.error("Failed to apply image adjustments:", error);
    return sharedHandle(image);
  }
}

// Never enlarges: an image within the size comes back as a shared handle.
export function resizeToMaxSide(image: Mat, maxSide: number): Mat {
  const cv = requireImageLibrary();
  const longest = Math.max(image.cols, image.rows);
  if (longest <= maxSide) return sharedHandle(image);
  const scale = maxSide / longest;
  const size = new cv.Size(
    Math.round(image.cols * scale),
    Math.round(image.rows * scale),
  );
  return resized(cv, image, size, cv.INTER_AREA);
}

// The image resized to the size with the interpolation; a new Mat.
export function resized(
  cv: CV,
  image: Mat,
  size: InstanceType<CV["Size"]>,
  interpolation: number,
): Mat {
  const result = new cv.Mat();
  try {
    cv.resize(image, result, size, 0, 0, interpolation);
    return result;
  } catch (error) {
    release(result);
    throw error;
  }
}

// An image already of the size comes back as a shared handle.
export function resizeMat(image: Mat, width: number, height: number): Mat {
  const cv = requireImageLibrary();
  if (image.cols === width && image.rows === height) return sharedHandle(image);
  const scale = Math.min(width / image.cols, height / image.rows);
  const interpolation = scale < 1 ? cv.INTER_AREA : cv.INTER_LANCZOS4;
  return resized(cv, image, new cv.Size(width, height), interpolation);
}

// The forward map of the turn (a new 2 × 3 Mat of doubles): about the centre of the pixel grid,
// clockwise on screen for a positive angle.
export function rotationMatrix(cv: CV, image: Mat, angle: number): Mat {
  const centre = new cv.Point((image.cols - 1) / 2, (image.rows - 1) / 2);
  return cv.getRotationMatrix2D(centre, -angle, 1);
}

// The image warped by the 2 × 3 matrix into an image of the given rows (and columns, its own
// width unless given), with bilinear interpolation; pixels that no source pixel covers are
// opaque white.
export function turnWarp(
  cv: CV,
  image: Mat,
  matrix: Mat,
  rows: number,
  flags: number,
  cols: number = image.cols,
): Mat {
  const result = new cv.Mat();
  try {
    cv.warpAffine(
      image,
      result,
      matrix,
      new cv.Size(cols, rows),
      cv.INTER_LINEAR | flags,
      cv.BORDER_CONSTANT,
      new cv.Scalar(255, 255, 255, 255),
    );
    return result;
  } catch (error) {
    release(result);
    throw error;
  }
}

// Turns the picture clockwise on screen by a positive angle, about the centre of its pixel grid,
// into an image of the same size; uncovered pixels are opaque white.
export function rotateMat(image: Mat, angle: number): Mat {
  const cv = requireImageLibrary();
  const matrix = rotationMatrix(cv, image, angle);
  try {
    return turnWarp(cv, image, matrix, image.rows, 0);
  } finally {
    release(matrix);
  }
}

export function analyzeImageSync(image: Mat): ImageStats {
  return measureTone(requireImageLibrary(), image);
}

export function assessImageQuality(image: Mat): ImageQuality {
  return assessQuality(requireImageLibrary(), image);
}

// The page thread's automatic enhancement: a new 3-channel Mat, or the input unchanged (a shared
// handle) when an OpenCV step fails.
export function autoEnhanceImageSync(
  image: Mat,
  options: AutoEnhanceOptions = {},
): Mat {
  const cv = requireImageLibrary();
  try {
    const result = enhanceColours(cv, image, options);
    try {
      normaliseTones(cv, result);
      return result;
    } catch (error) {
      release(result);
      throw error;
    }
  } catch (error) {
    console.error("Auto Enhance: Error during enhancement:", error);
    return sharedHandle(image);
  }
}
