// The print analysis's measurements of a photo: tone, contrast, colour, sharpness, noise, skin,
// sky and text, and the kind of picture it is. Synchronous, on the runtime given, so that the
// page thread and the image worker run the very same code. Nothing here changes the image.
import { release, type CV, type Mat } from "./cv";
import { greyOf } from "./greyMeasures";
import { noiseLevelOfGrey, sharpnessOfGrey } from "./qualityMeasures";
import { clamp } from "./pixelMaps";
import {
  computeHistogramOfGrey,
  dynamicRange,
  histogramSkewness,
} from "./histogram";
import {
  dominantColorsOf,
  guarded,
  toRgb,
  skinShareOfRgb,
  skyShareOfHsv,
  textOfGrey,
} from "./printDetectors";

export type ImageType =
  | "portrait"
  | "document"
  | "landscape"
  | "night"
  | "high_key"
  | "low_key"
  | "product"
  | "unknown";

export interface ImageAnalysis {
  brightness: number;
  contrast: number;
  saturation: number;
  sharpness: number;
  dynamicRange: number;
  noiseLevel: number;
  colorTemperature: number;
  dominantColors: string[];
  histogramSkew: number;
  shadowDetail: number;
  highlightDetail: number;
  skinTonePresent: boolean;
  faceDetected: boolean;
  textDetected: boolean;
  skyDetected: boolean;
  imageType: ImageType;
  confidence: number;
}

export type AnalysisMeasures = Omit<ImageAnalysis, "imageType" | "confidence">;

const RULES: [(m: AnalysisMeasures) => boolean, ImageType, number][] = [
  [(m) => m.skinTonePresent, "portrait", 0.95],
  [(m) => m.textDetected, "document", 0.85],
  [(m) => m.skyDetected && !m.skinTonePresent, "landscape", 0.8],
  [(m) => m.brightness < 0.25 && m.contrast > 0.3, "night", 0.7],
  [(m) => m.brightness > 0.75 && m.histogramSkew < -0.3, "high_key", 0.75],
  [(m) => m.brightness < 0.35 && m.histogramSkew > 0.3, "low_key", 0.75],
  [
    (m) => m.contrast > 0.35 && !m.skinTonePresent && !m.skyDetected,
    "product",
    0.6,
  ],
];

export function classifyImageType(measures: AnalysisMeasures): {
  type: ImageType;
  confidence: number;
} {
  for (const [holds, type, confidence] of RULES) {
    if (holds(measures)) return { type, confidence };
  }
  return { type: "unknown", confidence: 0.5 };
}

interface ToneMeasures {
  brightness: number;
  contrast: number;
  saturation: number;
  meanHue: number;
}

// One pass over the HSV image gives every channel's mean and standard deviation.
function toneOfHsv(cv: CV, hsv: Mat): ToneMeasures {
  const mean = new cv.Mat();
  const std = new cv.Mat();
  try {
    cv.meanStdDev(hsv, mean, std);
    const [hue, saturation, value] = mean.data64F;
    return {
      brightness: value / 255,
      contrast: Math.min(1, std.data64F[2] / 128),
      saturation: saturation / 255,
      meanHue: hue,
    };
  } finally {
    release(mean, std);
  }
}

function detailShare(histogram: number[], from: number, to: number): number {
  const total = histogram.reduce((sum, count) => sum + count, 0);
  let inside = 0;
  for (let level = from; level <= to; level++) inside += histogram[level];
  return clamp(1 - (10 * inside) / total, 0, 1);
}

function colourTemperature(meanHue: number): number {
  const hue = meanHue === 0 ? 90 : meanHue;
  return 5500 + (90 - hue) * 50;
}

// The measures taken on the HSV form, which is released before the grey measures begin: each
// form of a large photo is as large as the photo.
function hsvMeasures(
  cv: CV,
  rgb: Mat,
): { tone: ToneMeasures; skyDetected: boolean } {
  const hsv = new cv.Mat();
  try {
    cv.cvtColor(rgb, hsv, cv.COLOR_RGB2HSV);
    return {
      tone: toneOfHsv(cv, hsv),
      skyDetected: guarded(
        "Sky detection failed:",
        false,
        () => skyShareOfHsv(cv, hsv) > 0.2,
      ),
    };
  } finally {
    release(hsv);
  }
}

interface GreyMeasures {
  sharpness: number;
  noiseLevel: number;
  histogram: number[];
  textDetected: boolean;
}

function greyMeasures(cv: CV, image: Mat): GreyMeasures {
  const grey = greyOf(cv, image);
  try {
    return {
      sharpness: sharpnessOfGrey(cv, grey),
      noiseLevel: noiseLevelOfGrey(cv, grey),
      histogram: computeHistogramOfGrey(cv, grey),
      textDetected: guarded("Text detection failed:", false, () =>
        textOfGrey(cv, grey),
      ),
    };
  } finally {
    release(grey);
  }
}

function measureAll(cv: CV, image: Mat, rgb: Mat): AnalysisMeasures {
  const { tone, skyDetected } = hsvMeasures(cv, rgb);
  const { sharpness, noiseLevel, histogram, textDetected } = greyMeasures(
    cv,
    image,
  );
  const skinTonePresent = guarded(
    "Skin tone detection failed:",
    false,
    () => skinShareOfRgb(cv, rgb) > 0.05,
  );
  const dominantColors = guarded("Dominant color extraction failed:", [], () =>
    dominantColorsOf(cv, image, 3),
  );
  return {
    brightness: tone.brightness,
    contrast: tone.contrast,
    saturation: tone.saturation,
    sharpness,
    dynamicRange: dynamicRange(histogram),
    noiseLevel,
    colorTemperature: colourTemperature(tone.meanHue),
    dominantColors,
    histogramSkew: histogramSkewness(histogram),
    shadowDetail: detailShare(histogram, 0, 24),
    highlightDetail: detailShare(histogram, 230, 255),
    skinTonePresent,
    faceDetected: skinTonePresent,
    textDetected,
    skyDetected,
  };
}

// The analysis of an RGBA photo; throws when a measurement other than a detector fails.
export function measureForPrint(cv: CV, image: Mat): ImageAnalysis {
  // The colour conversions read the first three channels of an RGBA image themselves, so only
  // a grey image needs an RGB copy.
  const { rgb, mustDelete } =
    image.channels() === 1 ? toRgb(image) : { rgb: image, mustDelete: false };
  try {
    const measures = measureAll(cv, image, rgb);
    const { type, confidence } = classifyImageType(measures);
    return { ...measures, imageType: type, confidence };
  } finally {
    if (mustDelete) release(rgb);
  }
}
