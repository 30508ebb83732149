// The automatic enhancement of the editor's screen image, shared by the image worker and its
// page-thread fallback: tone measurement, brightness and contrast toward targets, saturation,
// sharpening and denoising of soft pictures, and the page thread's tonal normalisation.
import { release, type CV, type Mat } from "./cv";
import { greyOf } from "./greyMeasures";
import {
  isNoisy,
  isSoft,
  noiseLevelOfGrey,
  sharpnessOfGrey,
} from "./qualityMeasures";
import {
  applyChannelTables,
  applyColourTable,
  clamp,
  colourPart,
  linearTable,
  splitPlanes,
} from "./pixelMaps";

export interface ImageStats {
  brightness: number;
  contrast: number;
  saturation: number;
}

export interface AutoEnhanceOptions {
  targetBrightness?: number;
  targetContrast?: number;
  targetSaturation?: number;
  sharpen?: boolean;
  denoise?: boolean;
}

export const DEFAULT_AUTO_ENHANCE_OPTIONS = {
  targetBrightness: 0.55,
  targetContrast: 0.25,
  targetSaturation: 0.6,
  sharpen: true,
  denoise: true,
} as const;

const SATURATION_TOLERANCE = 0.05;
const NORMALISE_LOW = 10;
const NORMALISE_HIGH = 245;
// Below this spread of levels the normalisation would only flatten the picture to one value.
export const MIN_NORMALISE_SPREAD = 4;

// Brightness (mean V / 255), contrast (standard deviation of V / 255) and saturation (mean S /
// 255) of a 3- or 4-channel image, from one pass over its HSV form.
export function measureTone(cv: CV, image: Mat): ImageStats {
  const hsv = new cv.Mat();
  const mean = new cv.Mat();
  const std = new cv.Mat();
  try {
    cv.cvtColor(image, hsv, cv.COLOR_RGB2HSV);
    cv.meanStdDev(hsv, mean, std);
    return {
      brightness: mean.data64F[2] / 255,
      contrast: std.data64F[2] / 255,
      saturation: mean.data64F[1] / 255,
    };
  } finally {
    release(hsv, mean, std);
  }
}

export interface ImageQuality {
  sharpness: number;
  noiseLevel: number;
}

const twoDecimals = (value: number) => Math.round(value * 100) / 100;

// The sharpness and noise measures of the automatic enhancement, rounded to 2 decimals; both 0
// when they fail (logged), the measures of a flat picture.
export function assessQuality(cv: CV, image: Mat): ImageQuality {
  let grey: Mat | null = null;
  try {
    grey = greyOf(cv, image);
    return {
      sharpness: twoDecimals(sharpnessOfGrey(cv, grey)),
      noiseLevel: twoDecimals(noiseLevelOfGrey(cv, grey)),
    };
  } catch (error) {
    console.error("Error in assessImageQuality:", error);
    return { sharpness: 0, noiseLevel: 0 };
  } finally {
    release(grey);
  }
}

// S of an RGB image multiplied by factor, saturated; a new RGB Mat.
export function scaleSaturation(cv: CV, rgb: Mat, factor: number): Mat {
  const hsv = new cv.Mat();
  let scaled: Mat | null = null;
  const result = new cv.Mat();
  try {
    cv.cvtColor(rgb, hsv, cv.COLOR_RGB2HSV);
    scaled = applyChannelTables(cv, hsv, [null, linearTable(factor, 0), null]);
    cv.cvtColor(scaled, result, cv.COLOR_HSV2RGB);
    return result;
  } catch (error) {
    release(result);
    throw error;
  } finally {
    release(hsv, scaled);
  }
}

// The soft-picture sharpening, 1 + 4a at the centre and −a at the four neighbours: at full size
// a is 0.5. On a picture reduced by a linear factor s the same edges are s times closer, and the
// Laplacian the kernel subtracts grows by 1 / s², so a × s² gives the look that the full-size
// sharpening has once reduced.
function sharpenSoft(cv: CV, rgb: Mat, scale: number): Mat {
  const a = 0.5 * scale * scale;
  const kernel = cv.matFromArray(3, 3, cv.CV_32F, [
    0,
    -a,
    0,
    -a,
    1 + 4 * a,
    -a,
    0,
    -a,
    0,
  ]);
  const result = new cv.Mat();
  try {
    cv.filter2D(rgb, result, -1, kernel);
    return result;
  } catch (error) {
    release(result);
    throw error;
  } finally {
    release(kernel);
  }
}

function denoiseSoft(cv: CV, rgb: Mat): Mat {
  const result = new cv.Mat();
  try {
    cv.bilateralFilter(rgb, result, 3, 25, 25);
    return result;
  } catch (error) {
    release(result);
    throw error;
  }
}

// Replaces the working image by the step's result, deleting the one it replaces.
function step(current: Mat, next: Mat): Mat {
  if (next !== current) release(current);
  return next;
}

// What the enhancement does to a picture, decided from the picture's own measures: the tone
// table's factor and offset, the saturation factor (null: left as it is), and whether the
// picture is soft enough to sharpen and to denoise.
export interface EnhancementPlan {
  factor: number;
  offset: number;
  saturation: number | null;
  sharpen: boolean;
  denoise: boolean;
}

export function planEnhancement(
  cv: CV,
  image: Mat,
  options: AutoEnhanceOptions,
): EnhancementPlan {
  const o = { ...DEFAULT_AUTO_ENHANCE_OPTIONS, ...options };
  const tone = measureTone(cv, image);
  const db = clamp(o.targetBrightness - tone.brightness, -0.3, 0.3);
  const dc = clamp(o.targetContrast - tone.contrast, -0.3, 0.3);
  const changesSaturation =
    Math.abs(o.targetSaturation - tone.saturation) > SATURATION_TOLERANCE;
  const saturation = changesSaturation
    ? clamp(o.targetSaturation / Math.max(tone.saturation, 0.01), 0.7, 1.3)
    : null;
  const quality =
    o.sharpen || o.denoise
      ? assessQuality(cv, image)
      : { sharpness: 1, noiseLevel: 0 };
  return {
    factor: 1 + 1.5 * dc,
    offset: 127.5 * db,
    saturation,
    sharpen: o.sharpen && isSoft(quality.sharpness),
    denoise: o.denoise && isNoisy(quality.noiseLevel),
  };
}

// Below this reduction the denoising's 3-pixel window lies within about one shown pixel, and
// the reduction's averaging has already smoothed what it would smooth.
const DENOISE_MIN_SCALE = 0.5;

// The plan carried out on the image, or on a reduction of the picture it was made for by the
// linear factor scale (at most 1): a new 3-channel RGB Mat; throws on an OpenCV error.
export function applyEnhancement(
  cv: CV,
  image: Mat,
  plan: EnhancementPlan,
  scale = 1,
): Mat {
  let work = colourPart(cv, image);
  try {
    const table = linearTable(plan.factor, plan.offset);
    work = step(work, applyColourTable(cv, work, table));
    if (plan.saturation !== null) {
      work = step(work, scaleSaturation(cv, work, plan.saturation));
    }
    if (plan.sharpen) work = step(work, sharpenSoft(cv, work, scale));
    if (plan.denoise && scale >= DENOISE_MIN_SCALE) {
      work = step(work, denoiseSoft(cv, work));
    }
    return work;
  } catch (error) {
    release(work);
    throw error;
  }
}

// Steps 1 to 6 of the enhancement: a new 3-channel RGB Mat; throws on an OpenCV error.
export function enhanceColours(
  cv: CV,
  image: Mat,
  options: AutoEnhanceOptions,
): Mat {
  return applyEnhancement(cv, image, planEnhancement(cv, image, options));
}

function maskedRange(cv: CV, masked: Mat, mask: Mat): number {
  const planes = splitPlanes(cv, masked);
  try {
    let low = 255;
    let high = 0;
    for (const plane of planes) {
      const found = cv.minMaxLoc(plane, mask);
      low = Math.min(low, found.minVal);
      high = Math.max(high, found.maxVal);
    }
    return high - low;
  } finally {
    release(...planes);
  }
}

// Step 7, page thread only: stretches the pixels whose every channel lies in 10..245 to that
// range, the zeros of the other pixels taking part in the minimum. Changes rgb in place.
export function normaliseTones(cv: CV, rgb: Mat): void {
  const mask = new cv.Mat();
  const low = cv.matFromArray(1, 3, cv.CV_64F, [
    NORMALISE_LOW,
    NORMALISE_LOW,
    NORMALISE_LOW,
  ]);
  const high = cv.matFromArray(1, 3, cv.CV_64F, [
    NORMALISE_HIGH,
    NORMALISE_HIGH,
    NORMALISE_HIGH,
  ]);
  const masked = cv.Mat.zeros(rgb.rows, rgb.cols, rgb.type());
  const stretched = new cv.Mat();
  try {
    cv.inRange(rgb, low, high, mask);
    if (cv.countNonZero(mask) === 0) return;
    rgb.copyTo(masked, mask);
    if (maskedRange(cv, masked, mask) < MIN_NORMALISE_SPREAD) return;
    cv.normalize(
      masked,
      stretched,
      NORMALISE_LOW,
      NORMALISE_HIGH,
      cv.NORM_MINMAX,
    );
    stretched.copyTo(rgb, mask);
  } finally {
    release(mask, low, high, masked, stretched);
  }
}
