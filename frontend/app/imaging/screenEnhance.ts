// The editor's Auto Enhance at the size the canvas shows. The plan (tone table, saturation,
// sharpening and denoising) is made on the whole picture, as the print makes it: a reduction
// looks sharper and flatter, so its own plan would differ from the print's. Only carrying the
// plan out happens on the reduction.
import { release, type CV, type Mat } from "./cv";
import { resized } from "./imageOperations";
import {
  applyEnhancement,
  enhanceColours,
  planEnhancement,
  type AutoEnhanceOptions,
} from "./toneEnhance";

// The long side of the screen in device pixels: more than that is never shown at "Fit".
export function screenLongSide(): number {
  const { width, height } = window.screen;
  return Math.round(Math.max(width, height) * (window.devicePixelRatio || 1));
}

// A new 3-channel Mat of at most longSide pixels on its long side (the picture's own size when
// it is smaller); throws on an OpenCV error.
export function enhanceForScreen(
  cv: CV,
  image: Mat,
  longSide: number,
  options: AutoEnhanceOptions,
): Mat {
  const scale = Math.min(1, longSide / Math.max(image.cols, image.rows));
  if (scale === 1) return enhanceColours(cv, image, options);
  const size = new cv.Size(
    Math.max(1, Math.round(image.cols * scale)),
    Math.max(1, Math.round(image.rows * scale)),
  );
  const plan = planEnhancement(cv, image, options);
  const shown = resized(cv, image, size, cv.INTER_AREA);
  try {
    return applyEnhancement(cv, shown, plan, scale);
  } finally {
    release(shown);
  }
}
