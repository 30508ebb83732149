// The print analysis's measurements of a photo (tone, contrast, colour, sharpness, noise, skin,
// sky and text, and the kind of picture it is) from its tally. Nothing here changes the image.
import { release, type CV, type Mat } from "./cv";
import type { BandTally, DetectorCount } from "./analysisTally";
import { greyOf } from "./greyMeasures";
import { dynamicRange, histogramSkewness } from "./histogram";
import { clamp } from "./pixelMaps";
import {
  dominantColorsOf,
  guarded,
  TEXT_EDGE_DENSITY,
  textOfGrey,
} from "./printDetectors";
import {
  noiseLevelOfSigma,
  noiseSigmaOfCounts,
  sharpnessOfSums,
} from "./qualityMeasures";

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

// The HSV form's means and the value's standard deviation, as the runtime's meanStdDev makes
// them from the same sums.
function toneOfSums(
  sums: number[],
  valueSquares: number,
  pixels: number,
): ToneMeasures {
  const scale = 1 / pixels;
  const [hue, saturation, value] = sums.map((sum) => sum * scale);
  const deviation = Math.sqrt(
    Math.max(valueSquares * scale - value * value, 0),
  );
  return {
    brightness: value / 255,
    contrast: Math.min(1, deviation / 128),
    saturation: saturation / 255,
    meanHue: hue,
  };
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

// A detector's verdict from its count over the whole photo; its failure in any band gives its
// default, with its warning.
function verdict(
  warning: string,
  count: DetectorCount,
  holds: (count: number) => boolean,
): boolean {
  if ("failure" in count) {
    console.warn(warning, new Error(count.failure));
    return false;
  }
  return holds(count.count);
}

// Text shows as dense edges. The edges marked with both thresholds at the lower one include
// every edge the text check marks, so when they are sparse the text check would find sparse
// edges; only otherwise is it run, on the whole photo, as its edges join up across the photo.
function textDetected(cv: CV, image: Mat, candidates: DetectorCount): boolean {
  const pixels = image.rows * image.cols;
  const dense = verdict(
    TEXT_FAILED,
    candidates,
    (count) => count / pixels > TEXT_EDGE_DENSITY,
  );
  if (!dense) return false;
  return guarded(TEXT_FAILED, false, () => {
    const grey = greyOf(cv, image);
    try {
      return textOfGrey(cv, grey);
    } finally {
      release(grey);
    }
  });
}

const TEXT_FAILED = "Text detection failed:";

// The measures of a photo from its tally over all of its rows.
export function measuresOfTally(
  cv: CV,
  image: Mat,
  tally: BandTally,
): AnalysisMeasures {
  const { rows, cols } = image;
  const tone = toneOfSums(tally.hsvSums, tally.valueSquares, rows * cols);
  // The runtime's histograms hold their counts as 32-bit floats.
  const histogram = tally.greyCounts.map(Math.fround);
  const noise = noiseSigmaOfCounts(tally.noiseCounts.map(Math.fround));
  const skyRows = Math.floor(rows / 2);
  const skinTonePresent = verdict(
    "Skin tone detection failed:",
    tally.skin,
    (count) => count / (rows * cols) > 0.05,
  );
  return {
    brightness: tone.brightness,
    contrast: tone.contrast,
    saturation: tone.saturation,
    sharpness: sharpnessOfSums(tally.verticalSteps, tally.horizontalSteps),
    dynamicRange: dynamicRange(histogram),
    noiseLevel: noiseLevelOfSigma(noise),
    colorTemperature: colourTemperature(tone.meanHue),
    dominantColors: guarded("Dominant color extraction failed:", [], () =>
      dominantColorsOf(cv, image, 3),
    ),
    histogramSkew: histogramSkewness(histogram),
    shadowDetail: detailShare(histogram, 0, 24),
    highlightDetail: detailShare(histogram, 230, 255),
    skinTonePresent,
    faceDetected: skinTonePresent,
    textDetected: textDetected(cv, image, tally.edgeCandidates),
    skyDetected: verdict(
      "Sky detection failed:",
      tally.sky,
      (count) => skyRows > 0 && count / (skyRows * cols) > 0.2,
    ),
  };
}

// The analysis of a photo from its tally over all of its rows.
export function analysisOfTally(
  cv: CV,
  image: Mat,
  tally: BandTally,
): ImageAnalysis {
  const measures = measuresOfTally(cv, image, tally);
  const { type, confidence } = classifyImageType(measures);
  return { ...measures, imageType: type, confidence };
}
