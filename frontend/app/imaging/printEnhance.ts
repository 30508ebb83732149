// The automatic enhancement of every print: a lifting gamma curve, noise reduction for noisy
// photos, a brightness lift toward a print-friendly mid-tone plus the user's compensation, gentler
// lifting on skin, and unsharp masking matched to the printer's resolution.
import { matToDataURL } from "./canvasImages";
import { release, type CV, type Mat } from "./cv";
import {
  ensureImageLibraryLoaded,
  isImageLibraryAvailable,
} from "./imageLibrary";
import { getOpenCv } from "./openCvAccess";
import { analyzeImageForPrint, type ImageAnalysis } from "./printAnalysis";
import {
  applyColourTable,
  clamp,
  colourPart,
  adjustmentTable,
  saturate8,
  withAlphaFrom,
} from "./pixelMaps";
import {
  adaptiveDenoise,
  adjustWithSkinProtection,
  printSharpen,
} from "./printFilters";

export {
  adaptiveDenoise,
  adjustWithSkinProtection,
  printSharpen,
  unsharpMask,
} from "./printFilters";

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

export interface EnhancementResult {
  success: boolean;
  dataUrl: string;
  analysis?: ImageAnalysis;
  appliedSettings: AppliedSettings;
  processingTime: number;
  error?: string;
}

const DEFAULT_COMPENSATION = 15;
const NOISE_ABOVE = 0.15;
const SHARPEN_BELOW = 0.6;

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
    denoising: a.noiseLevel > NOISE_ABOVE,
    brightness: brightnessPercent(a.brightness, compensation),
    protectSkin: a.skinTonePresent,
    sharpening: a.sharpness < SHARPEN_BELOW,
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
  return applyColourTable(cv, image, adjustmentTable(plan.brightness, 0));
}

// Steps 5 to 9 on the colour channels; alpha is never touched by them. Without a noise or a
// skin step between them, the gamma curve and the lift are one composed table: the same
// levels in one pass over the picture.
function enhanceColour(
  cv: CV,
  rgb: Mat,
  plan: EnhancementPlan,
  dpi: number,
): Mat {
  const curve = gammaTable(plan.gamma);
  const composable = !plan.denoising && !plan.protectSkin;
  const lift = adjustmentTable(plan.brightness, 0);
  let work = applyColourTable(
    cv,
    rgb,
    composable ? curve.map((v) => lift[v]) : curve,
  );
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

function encodeEnhanced(cv: CV, source: Mat, rgb: Mat): string {
  if (source.channels() !== 4) return matToDataURL(rgb, "image/jpeg", 0.95);
  const rgba = withAlphaFrom(cv, rgb, source);
  try {
    return matToDataURL(rgba, "image/jpeg", 0.95);
  } finally {
    release(rgba);
  }
}

function failure(error: unknown, started: number): EnhancementResult {
  console.error("Professional image enhancement failed:", error);
  return {
    success: false,
    dataUrl: "",
    appliedSettings: {
      brightness: 0,
      contrast: 0,
      saturation: 0,
      sharpening: false,
      denoising: false,
    },
    processingTime: performance.now() - started,
    error: error instanceof Error ? error.message : "Unknown error",
  };
}

export interface PrintEnhancement {
  analysis: ImageAnalysis;
  plan: EnhancementPlan;
  // The enhanced colour channels, 3 channels; the caller deletes it.
  rgb: Mat;
}

// Analysis and enhancement of a photo, without the encoding.
export async function enhanceForPrint(
  cv: CV,
  image: Mat,
  options: EnhancementOptions,
): Promise<PrintEnhancement> {
  const analysis = await analyzeImageForPrint(image);
  const plan = planEnhancement(analysis, options);
  const rgb = colourPart(cv, image);
  try {
    return {
      analysis,
      plan,
      rgb: enhanceColour(cv, rgb, plan, options.targetDPI),
    };
  } finally {
    release(rgb);
  }
}

async function enhance(
  image: Mat,
  options: EnhancementOptions,
  started: number,
): Promise<EnhancementResult> {
  await ensureImageLibraryLoaded();
  if (!isImageLibraryAvailable()) throw new Error("OpenCV is not ready");
  const cv = getOpenCv();
  const {
    analysis,
    plan,
    rgb: enhanced,
  } = await enhanceForPrint(cv, image, options);
  try {
    const dataUrl = encodeEnhanced(cv, image, enhanced);
    return {
      success: true,
      dataUrl,
      analysis,
      appliedSettings: {
        brightness: plan.brightness,
        contrast: 0,
        saturation: 0,
        sharpening: plan.sharpening,
        denoising: plan.denoising,
      },
      processingTime: performance.now() - started,
    };
  } finally {
    release(enhanced);
  }
}

// Always resolves: a failure is a result with `success` false and the error's text.
export async function enhanceImageProfessional(
  image: Mat,
  options: EnhancementOptions,
): Promise<EnhancementResult> {
  const started = performance.now();
  try {
    return await enhance(image, options, started);
  } catch (error) {
    return failure(error, started);
  }
}
