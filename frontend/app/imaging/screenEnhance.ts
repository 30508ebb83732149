// The editor's Auto Enhance at the size the canvas shows. The plan (tone table, saturation,
// sharpening and denoising) is made on the whole picture, as the print makes it: a reduction
// looks sharper and flatter, so its own plan would differ from the print's. Only carrying the
// plan out happens on the reduction.
import { release, type CV, type Mat } from "./cv";
import { resized } from "./imageOperations";
import {
  applyEnhancement,
  planEnhancement,
  type AutoEnhanceOptions,
  type EnhancementPlan,
} from "./toneEnhance";

// The long side of the screen in device pixels: more than that is never shown at "Fit".
export function screenLongSide(): number {
  const { width, height } = window.screen;
  return Math.round(Math.max(width, height) * (window.devicePixelRatio || 1));
}

// The whole-number factor by which a picture is reduced for a screen of the long side: the
// reduction is never shorter than the screen, and a whole factor lets the area reduction
// average fixed blocks of pixels, far faster than a fractional one.
export function screenReduction(longest: number, longSide: number): number {
  return Math.max(1, Math.floor(longest / Math.max(1, longSide)));
}

// A new 3-channel Mat, the picture reduced for a screen of the long side (its own size when it
// is no larger than twice that) and enhanced by the plan made on the whole picture (made here
// when not given); throws on an OpenCV error.
export function enhanceForScreen(
  cv: CV,
  image: Mat,
  longSide: number,
  options: AutoEnhanceOptions,
  plan: EnhancementPlan = planEnhancement(cv, image, options),
): Mat {
  const factor = screenReduction(Math.max(image.cols, image.rows), longSide);
  if (factor === 1) return applyEnhancement(cv, image, plan);
  const size = new cv.Size(
    Math.round(image.cols / factor),
    Math.round(image.rows / factor),
  );
  const shown = resized(cv, image, size, cv.INTER_AREA);
  try {
    return applyEnhancement(cv, shown, plan, 1 / factor);
  } finally {
    release(shown);
  }
}
