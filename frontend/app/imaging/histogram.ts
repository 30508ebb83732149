// The grey histogram of a photo and the figures the print analysis draws from it.
import { release, type CV, type Mat } from "./cv";
import { greyOf } from "./greyMeasures";
import { getOpenCv } from "./openCvAccess";
import { clamp } from "./pixelMaps";

export function computeHistogramOfGrey(cv: CV, grey: Mat): number[] {
  const planes = new cv.MatVector();
  const mask = new cv.Mat();
  const hist = new cv.Mat();
  try {
    planes.push_back(grey);
    cv.calcHist(planes, [0], mask, hist, [256], [0, 256]);
    return Array.from(hist.data32F);
  } finally {
    planes.delete();
    release(mask, hist);
  }
}

// The 256-bin grey histogram of an image: bin i counts grey level i.
export function computeHistogram(image: Mat): number[] {
  const cv = getOpenCv();
  const grey = greyOf(cv, image);
  try {
    return computeHistogramOfGrey(cv, grey);
  } finally {
    release(grey);
  }
}

// The histogram's skewness divided by 3 and clamped to −1..1; 0 for an empty or flat one.
export function histogramSkewness(histogram: number[]): number {
  const total = histogram.reduce((sum, count) => sum + count, 0);
  if (total === 0) return 0;
  const mean = histogram.reduce((sum, count, i) => sum + i * count, 0) / total;
  let second = 0;
  let third = 0;
  histogram.forEach((count, i) => {
    const d = i - mean;
    second += d * d * count;
    third += d * d * d * count;
  });
  const sigma = Math.sqrt(second / total);
  if (sigma === 0) return 0;
  return clamp(third / total / sigma ** 3 / 3, -1, 1);
}

// (high − low) / 255 with 0.1 % of the pixels clipped at each end.
export function dynamicRange(histogram: number[]): number {
  const total = histogram.reduce((sum, count) => sum + count, 0);
  if (total === 0) return 0;
  const limit = 0.001 * total;
  const firstBeyond = (levels: number[]) => {
    let sum = 0;
    for (const level of levels) {
      sum += histogram[level];
      if (sum > limit) return level;
    }
    return levels[levels.length - 1];
  };
  const upward = Array.from({ length: 256 }, (_, i) => i);
  const low = firstBeyond(upward);
  const high = firstBeyond(upward.reverse());
  return (high - low) / 255;
}
