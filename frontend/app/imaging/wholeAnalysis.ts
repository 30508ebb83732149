// Test support: the print analysis made on the whole photo at once, each measure with the
// runtime's own whole-image operations and its own full-size forms. The banded analysis must
// give exactly this.
import { release, type CV, type Mat } from "./cv";
import { greyOf } from "./greyMeasures";
import {
  computeHistogramOfGrey,
  dynamicRange,
  histogramSkewness,
} from "./histogram";
import {
  dominantColorsOf,
  skinShareOfRgb,
  skyShareOfHsv,
  textOfGrey,
  toRgb,
} from "./printDetectors";
import {
  classifyImageType,
  type AnalysisMeasures,
  type ImageAnalysis,
} from "./printMeasures";

function steps(cv: CV, image: Mat, vertical: boolean): Mat {
  const [dx, dy] = vertical ? [0, 1] : [1, 0];
  const size = (x: number, y: number) =>
    new cv.Rect(x, y, image.cols - dx, image.rows - dy);
  const ahead = image.roi(size(dx, dy));
  const behind = image.roi(size(0, 0));
  const result = new cv.Mat();
  cv.absdiff(ahead, behind, result);
  release(ahead, behind);
  return result;
}

function blurShare(cv: CV, grey: Mat, vertical: boolean): number | null {
  if ((vertical ? grey.rows : grey.cols) < 2) return null;
  const blurred = new cv.Mat();
  cv.blur(grey, blurred, vertical ? new cv.Size(1, 9) : new cv.Size(9, 1));
  const original = steps(cv, grey, vertical);
  const softened = steps(cv, blurred, vertical);
  try {
    const total = cv.mean(original)[0];
    if (total === 0) return 1;
    cv.subtract(original, softened, softened);
    return (total - cv.mean(softened)[0]) / total;
  } finally {
    release(blurred, original, softened);
  }
}

function sharpness(cv: CV, grey: Mat): number {
  const shares = [true, false]
    .map((vertical) => blurShare(cv, grey, vertical))
    .filter((share): share is number => share !== null);
  if (shares.length === 0) return 0;
  return Math.min(1, Math.max(0, 1 - Math.max(...shares)));
}

function noiseLevel(cv: CV, grey: Mat): number {
  const kernel = cv.matFromArray(
    3,
    3,
    cv.CV_32F,
    [1, -2, 1, -2, 4, -2, 1, -2, 1],
  );
  const response = new cv.Mat();
  const magnitude = new cv.Mat();
  try {
    cv.filter2D(grey, response, cv.CV_16S, kernel);
    cv.convertScaleAbs(response, magnitude);
    const counts = computeHistogramOfGrey(cv, magnitude);
    const half = counts.reduce((sum, count) => sum + count, 0) / 2;
    let seen = 0;
    const median = counts.findIndex((count) => (seen += count) >= half);
    return Math.min(1, median / 0.6745 / 6 / 50);
  } finally {
    release(kernel, response, magnitude);
  }
}

function tone(cv: CV, rgb: Mat) {
  const hsv = new cv.Mat();
  const mean = new cv.Mat();
  const std = new cv.Mat();
  try {
    cv.cvtColor(rgb, hsv, cv.COLOR_RGB2HSV);
    cv.meanStdDev(hsv, mean, std);
    const [hue, saturation, value] = mean.data64F;
    return {
      brightness: value / 255,
      contrast: Math.min(1, std.data64F[2] / 128),
      saturation: saturation / 255,
      hue,
      sky: skyShareOfHsv(cv, hsv) > 0.2,
    };
  } finally {
    release(hsv, mean, std);
  }
}

function greyMeasures(cv: CV, image: Mat) {
  const grey = greyOf(cv, image);
  try {
    return {
      sharpness: sharpness(cv, grey),
      noiseLevel: noiseLevel(cv, grey),
      histogram: computeHistogramOfGrey(cv, grey),
      text: textOfGrey(cv, grey),
    };
  } finally {
    release(grey);
  }
}

function detailShare(histogram: number[], from: number, to: number): number {
  const total = histogram.reduce((sum, count) => sum + count, 0);
  const inside = histogram
    .slice(from, to + 1)
    .reduce((sum, count) => sum + count, 0);
  return Math.min(1, Math.max(0, 1 - (10 * inside) / total));
}

function measures(cv: CV, image: Mat, rgb: Mat): AnalysisMeasures {
  const t = tone(cv, rgb);
  const g = greyMeasures(cv, image);
  const skin = skinShareOfRgb(cv, rgb) > 0.05;
  return {
    brightness: t.brightness,
    contrast: t.contrast,
    saturation: t.saturation,
    sharpness: g.sharpness,
    dynamicRange: dynamicRange(g.histogram),
    noiseLevel: g.noiseLevel,
    colorTemperature: 5500 + (90 - (t.hue === 0 ? 90 : t.hue)) * 50,
    dominantColors: dominantColorsOf(cv, image, 3),
    histogramSkew: histogramSkewness(g.histogram),
    shadowDetail: detailShare(g.histogram, 0, 24),
    highlightDetail: detailShare(g.histogram, 230, 255),
    skinTonePresent: skin,
    faceDetected: skin,
    textDetected: g.text,
    skyDetected: t.sky,
  };
}

// The whole-image analysis of a 1-, 3- or 4-channel photo.
export function wholeAnalysis(cv: CV, image: Mat): ImageAnalysis {
  const { rgb, mustDelete } =
    image.channels() === 1 ? toRgb(image) : { rgb: image, mustDelete: false };
  try {
    const m = measures(cv, image, rgb);
    const { type, confidence } = classifyImageType(m);
    return { ...m, imageType: type, confidence };
  } finally {
    if (mustDelete) release(rgb);
  }
}
