// The filters of the print enhancement. Each takes a 3- or 4-channel image, returns a new Mat
// and leaves a fourth (alpha) channel as it was.
import { release, type CV, type Mat } from "./cv";
import { greyOf } from "./greyMeasures";
import { getOpenCv } from "./openCvAccess";
import {
  applyColourTable,
  liftedAdjustmentTable,
  onColourChannels,
} from "./pixelMaps";
import { skinMaskOfRgb } from "./printDetectors";

export interface SharpenSettings {
  amount: number;
  radius: number;
  threshold: number;
}

export interface ToneAdjustments {
  brightness: number;
  contrast: number;
  saturation: number;
}

function gaussian(cv: CV, image: Mat, size: number, sigma: number): Mat {
  const blurred = new cv.Mat();
  try {
    cv.GaussianBlur(image, blurred, new cv.Size(size, size), sigma, sigma);
    return blurred;
  } catch (error) {
    release(blurred);
    throw error;
  }
}

function bilateral(cv: CV, rgb: Mat, sigma: number): Mat {
  const result = new cv.Mat();
  try {
    cv.bilateralFilter(rgb, result, 9, sigma, sigma);
    return result;
  } catch (error) {
    release(result);
    throw error;
  }
}

// Edge-keeping smoothing of the colour channels; a small Gaussian blur if the filter fails.
export function adaptiveDenoise(image: Mat, strength: number): Mat {
  const cv = getOpenCv();
  try {
    return onColourChannels(cv, image, (rgb) =>
      bilateral(cv, rgb, 2 * strength),
    );
  } catch (error) {
    console.warn("Bilateral filter failed, using fallback:", error);
    return gaussian(cv, image, 3, 1);
  }
}

// The pixels whose detail grey is at or below the threshold: the detail that is left out.
function belowThresholdMask(cv: CV, detail: Mat, threshold: number): Mat {
  const grey = greyOf(cv, detail);
  const mask = new cv.Mat();
  try {
    cv.threshold(grey, mask, threshold, 255, cv.THRESH_BINARY_INV);
    return mask;
  } catch (error) {
    release(mask);
    throw error;
  } finally {
    release(grey);
  }
}

// The detail (the picture less its blur, negative parts clipped to 0), each temporary released
// as soon as the next exists, so that a large picture's sharpening holds few copies of it.
function detailOf(cv: CV, rgb: Mat, s: SharpenSettings): Mat {
  const size = Math.round(2 * s.radius) * 2 + 1;
  const blurred = gaussian(cv, rgb, size, s.radius);
  const detail = new cv.Mat();
  try {
    cv.subtract(rgb, blurred, detail);
    return detail;
  } catch (error) {
    release(detail);
    throw error;
  } finally {
    release(blurred);
  }
}

function sharpenedRgb(cv: CV, rgb: Mat, s: SharpenSettings): Mat {
  const detail = detailOf(cv, rgb, s);
  const result = new cv.Mat();
  let mask: Mat | null = null;
  try {
    if (s.threshold > 0) {
      // Zeroing the detail that is not above the threshold keeps or drops each value as a
      // multiplication by a 0/255 mask would.
      mask = belowThresholdMask(cv, detail, s.threshold);
      detail.setTo(new cv.Scalar(0, 0, 0, 0), mask);
    }
    cv.addWeighted(rgb, 1, detail, s.amount, 0, result);
    return result;
  } catch (error) {
    release(result);
    throw error;
  } finally {
    release(detail, mask);
  }
}

// Raises pixels brighter than their surroundings by amount × detail where the detail's grey
// exceeds the threshold; nothing is darkened.
export function unsharpMask(image: Mat, settings: SharpenSettings): Mat {
  const cv = getOpenCv();
  return onColourChannels(cv, image, (rgb) => sharpenedRgb(cv, rgb, settings));
}

export function sharpenSettingsFor(dpi: number): SharpenSettings {
  const level = dpi >= 600 ? 0.5 : dpi >= 300 ? 0.8 : dpi >= 150 ? 1.2 : 1.5;
  return { amount: level, radius: level, threshold: 2 };
}

export function printSharpen(image: Mat, dpi: number): Mat {
  return unsharpMask(image, sharpenSettingsFor(dpi));
}

function dilatedSkinMask(cv: CV, rgb: Mat): Mat {
  const mask = skinMaskOfRgb(cv, rgb);
  const element = cv.getStructuringElement(cv.MORPH_ELLIPSE, new cv.Size(5, 5));
  const dilated = new cv.Mat();
  try {
    cv.dilate(mask, dilated, element);
    return dilated;
  } catch (error) {
    release(dilated);
    throw error;
  } finally {
    release(mask, element);
  }
}

function skinProtectedRgb(cv: CV, rgb: Mat, a: ToneAdjustments): Mat {
  const mask = dilatedSkinMask(cv, rgb);
  const full = applyColourTable(
    cv,
    rgb,
    liftedAdjustmentTable(a.brightness, a.contrast),
  );
  let gentle: Mat | null = null;
  try {
    gentle = applyColourTable(
      cv,
      rgb,
      liftedAdjustmentTable(a.brightness * 0.5, a.contrast * 0.7),
    );
    gentle.copyTo(full, mask);
    return full;
  } catch (error) {
    release(full);
    throw error;
  } finally {
    release(mask, gentle);
  }
}

// Contrast, then the brightness as a lift that holds black and white (`liftTable`), with half the
// brightness and 0.7 of the contrast on skin (and just around it). The saturation of the record
// is not used.
export function adjustWithSkinProtection(
  image: Mat,
  adjustments: ToneAdjustments,
): Mat {
  const cv = getOpenCv();
  return onColourChannels(cv, image, (rgb) =>
    skinProtectedRgb(cv, rgb, adjustments),
  );
}
