// The automatic enhancement of every print: a lifting gamma curve, noise reduction for noisy
// photos, a brightness lift toward a print-friendly mid-tone plus the user's compensation, gentler
// lifting on skin, and unsharp masking matched to the printer's resolution. Synchronous on the
// runtime given, apart from the encoder passed in, so that the page thread and the image worker
// run the very same code.
import { release, type CV, type Mat } from "./cv";
import {
  applyColourTable,
  clamp,
  colourPart,
  liftedAdjustmentTable,
  saturate8,
  withAlphaFrom,
} from "./pixelMaps";
import {
  adaptiveDenoise,
  adjustWithSkinProtection,
  printSharpen,
} from "./printFilters";
import { measureForPrint } from "./analysisBands";
import type { ImageAnalysis } from "./printMeasures";
import { isNoisy, isSoft } from "./qualityMeasures";

export const PRINT_JPEG_QUALITY = 0.95;

export interface EnhancementOptions {
  autoMode: boolean;
  printOptimize: boolean;
  targetDPI: number;
  sharpen: boolean;
  denoise: boolean;
  preserveSkinTones: boolean;
  printBrightnessCompensation?: number;
}

export interface AppliedSettings {
  brightness: number;
  contrast: number;
  saturation: number;
  sharpening: boolean;
  denoising: boolean;
}

const DEFAULT_COMPENSATION = 15;

export function gammaFor(analysis: ImageAnalysis): number {
  if (analysis.skinTonePresent) return 0.85;
  if (analysis.imageType === "night") return 0.9;
  if (analysis.brightness < 0.35) return 0.8;
  return 0.95;
}

export function gammaTable(gamma: number): number[] {
  return Array.from({ length: 256 }, (_, i) =>
    saturate8(255 * (i / 255) ** gamma),
  );
}

// The brightness adjustment in percent: the lift toward the target plus the compensation.
export function brightnessPercent(
  measured: number,
  compensation: number,
): number {
  const target = Math.max(0.55, Math.min(0.65, measured + 0.12));
  const lift = clamp(target - measured, 0, 0.35);
  return (lift + compensation / 100) * 100;
}

// What the pipeline will do for a photo with this analysis.
export interface EnhancementPlan {
  gamma: number;
  denoising: boolean;
  brightness: number;
  protectSkin: boolean;
  sharpening: boolean;
}

export function planEnhancement(
  a: ImageAnalysis,
  options: EnhancementOptions,
): EnhancementPlan {
  const compensation =
    options.printBrightnessCompensation ?? DEFAULT_COMPENSATION;
  return {
    gamma: gammaFor(a),
    denoising: isNoisy(a.noiseLevel),
    brightness: brightnessPercent(a.brightness, compensation),
    protectSkin: a.skinTonePresent,
    sharpening: isSoft(a.sharpness),
  };
}

function replace(current: Mat, next: Mat): Mat {
  release(current);
  return next;
}

function lifted(cv: CV, image: Mat, plan: EnhancementPlan): Mat {
  const adjustments = {
    brightness: plan.brightness,
    contrast: 0,
    saturation: 0,
  };
  if (plan.protectSkin) return adjustWithSkinProtection(image, adjustments);
  return applyColourTable(cv, image, liftedAdjustmentTable(plan.brightness, 0));
}

// Steps 5 to 9 on the colour channels; alpha is never touched by them. Without a noise or a
// skin step between them, the gamma curve and the lift are one composed table: the same
// levels in one pass over the picture.
// Takes the colour channels over: they are released once the first table has made the picture
// the later steps work on.
export function enhanceColour(
  cv: CV,
  rgb: Mat,
  plan: EnhancementPlan,
  dpi: number,
): Mat {
  const curve = gammaTable(plan.gamma);
  const composable = !plan.denoising && !plan.protectSkin;
  const lift = liftedAdjustmentTable(plan.brightness, 0);
  let work: Mat;
  try {
    work = applyColourTable(
      cv,
      rgb,
      composable ? curve.map((v) => lift[v]) : curve,
    );
  } finally {
    release(rgb);
  }
  try {
    if (plan.denoising) work = replace(work, adaptiveDenoise(work, 5));
    if (!composable) work = replace(work, lifted(cv, work, plan));
    if (plan.sharpening) work = replace(work, printSharpen(work, dpi));
    return work;
  } catch (error) {
    release(work);
    throw error;
  }
}

export interface PrintEnhancement {
  analysis: ImageAnalysis;
  plan: EnhancementPlan;
  // The enhanced colour channels, 3 channels; the caller deletes it.
  rgb: Mat;
}

// Analysis and enhancement of a photo, without the encoding.
export function enhanceForPrint(
  cv: CV,
  image: Mat,
  options: EnhancementOptions,
): PrintEnhancement {
  const analysis = measureForPrint(cv, image);
  const plan = planEnhancement(analysis, options);
  const rgb = enhanceColour(cv, colourPart(cv, image), plan, options.targetDPI);
  return { analysis, plan, rgb };
}

// What makes the enhanced colour channels once the plan stands: `enhanceColour` or a way of
// its own to the same pixels. Takes the colour channels over.
export type ColourFinisher = (
  cv: CV,
  rgb: Mat,
  plan: EnhancementPlan,
  dpi: number,
) => Promise<Mat>;

// A print's analysis and its colour steps, each made in a way of its own to the same results
// as `measureForPrint` and `enhanceColour`.
export interface SharedSteps {
  measure: (cv: CV, image: Mat) => Promise<ImageAnalysis>;
  finishColour: ColourFinisher;
}

// `enhanceForPrint` with the analysis and the colour steps made by the steps given.
export async function enhanceForPrintWith(
  cv: CV,
  image: Mat,
  options: EnhancementOptions,
  shared: SharedSteps,
): Promise<PrintEnhancement> {
  const analysis = await shared.measure(cv, image);
  const plan = planEnhancement(analysis, options);
  const rgb = await shared.finishColour(
    cv,
    colourPart(cv, image),
    plan,
    options.targetDPI,
  );
  return { analysis, plan, rgb };
}

export function appliedSettingsOf(plan: EnhancementPlan): AppliedSettings {
  return {
    brightness: plan.brightness,
    contrast: 0,
    saturation: 0,
    sharpening: plan.sharpening,
    denoising: plan.denoising,
  };
}

// The enhanced photo as it is encoded: the enhanced colours with the source's own alpha.
function withSourceAlpha(cv: CV, source: Mat, rgb: Mat): Mat {
  return source.channels() === 4 ? withAlphaFrom(cv, rgb, source) : rgb;
}

export interface EnhancedPhoto {
  dataUrl: string;
  analysis: ImageAnalysis;
  appliedSettings: AppliedSettings;
}

// The whole enhancement of a photo; `encodeJpeg` makes the data URL of the enhanced picture.
export async function enhancePhoto(
  cv: CV,
  image: Mat,
  options: EnhancementOptions,
  encodeJpeg: (picture: Mat) => string | Promise<string>,
): Promise<EnhancedPhoto> {
  const { analysis, plan, rgb } = enhanceForPrint(cv, image, options);
  let picture: Mat | null = null;
  try {
    picture = withSourceAlpha(cv, image, rgb);
    const dataUrl = await encodeJpeg(picture);
    return { dataUrl, analysis, appliedSettings: appliedSettingsOf(plan) };
  } finally {
    release(rgb, picture);
  }
}
