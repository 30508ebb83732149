// How sharp a picture is and how much noise it carries, measured on its grey form. Both the
// print analysis and the editor's Auto Enhance read them, and both decide with the same gates
// whether a picture is soft enough to sharpen or noisy enough to smooth.
import { release, type CV, type Mat } from "./cv";
import { computeHistogramOfGrey } from "./histogram";

// The sum of the values of a 1-channel image. The runtime gives only their mean, the sum times
// 1 / count; the sum is a whole number far below 2^53 and the mean is off by far less than one
// part in the count, so the mean times the count, rounded, is the sum itself.
export function sumOf(cv: CV, image: Mat): number {
  return Math.round(cv.mean(image)[0] * image.rows * image.cols);
}

// The steps between neighbours along one direction, |image(p) − image(p − 1)|, 8 bits, of the
// pairs whose first pixel lies in the `count` rows from `top`.
function neighbourSteps(
  cv: CV,
  image: Mat,
  vertical: boolean,
  top: number,
  count: number,
): Mat {
  const [dx, dy] = vertical ? [0, 1] : [1, 0];
  const area = (x: number, y: number) =>
    new cv.Rect(x, y, image.cols - dx, count);
  const ahead = image.roi(area(dx, top + dy));
  const behind = image.roi(area(0, top));
  const steps = new cv.Mat();
  try {
    cv.absdiff(ahead, behind, steps);
    return steps;
  } catch (error) {
    release(steps);
    throw error;
  } finally {
    release(ahead, behind);
  }
}

const BLUR_LENGTH = 9;

// How far a blur share looks beyond a row: the blur's half length and the next row.
export const STEP_REACH_ROWS = (BLUR_LENGTH - 1) / 2 + 1;

// The whole numbers behind a blur share: how many pairs of neighbours there are, the sum of
// their steps, and the sum of what a 9-pixel blur takes away from each step, where it takes
// any. Sums of parts of a picture add up to the sums of the whole.
export interface StepSums {
  pairs: number;
  steps: number;
  taken: number;
}

export const NO_STEPS: StepSums = { pairs: 0, steps: 0, taken: 0 };

// The step sums of the pairs whose first pixel lies in the `count` rows from `top` of a grey
// picture, which holds the rows the blur reads around them (or ends where the photo ends).
export function stepSumsOfRows(
  cv: CV,
  grey: Mat,
  vertical: boolean,
  top: number,
  count: number,
): StepSums {
  const pairRows = vertical ? Math.min(count, grey.rows - 1 - top) : count;
  if (pairRows <= 0 || (!vertical && grey.cols < 2)) return NO_STEPS;
  const blurred = new cv.Mat();
  let original: Mat | null = null;
  let softened: Mat | null = null;
  try {
    const size = vertical
      ? new cv.Size(1, BLUR_LENGTH)
      : new cv.Size(BLUR_LENGTH, 1);
    cv.blur(grey, blurred, size);
    original = neighbourSteps(cv, grey, vertical, top, pairRows);
    softened = neighbourSteps(cv, blurred, vertical, top, pairRows);
    const steps = sumOf(cv, original);
    // What the blur took away, where it took any: saturation keeps the rest at 0.
    cv.subtract(original, softened, softened);
    const pairs = original.rows * original.cols;
    return { pairs, steps, taken: sumOf(cv, softened) };
  } finally {
    release(blurred, original, softened);
  }
}

export function addStepSums(a: StepSums, b: StepSums): StepSums {
  return {
    pairs: a.pairs + b.pairs,
    steps: a.steps + b.steps,
    taken: a.taken + b.taken,
  };
}

// Of the variation between neighbours along one direction, the share that a 9-pixel blur along
// it leaves in place: near 1 for a soft picture, whose steps are already spread out, and far
// lower for a sharp one, whose steps the blur takes away. Null for a direction without pairs.
// The means are taken as the runtime takes them, the sum times 1 / count.
function blurShare({ pairs, steps, taken }: StepSums): number | null {
  if (pairs === 0) return null;
  const scale = 1 / pairs;
  const total = steps * scale;
  if (total === 0) return 1;
  return (total - taken * scale) / total;
}

// 1 − the larger blur share of the two directions: about 0.6 to 0.9 for a sharp photograph,
// below 0.35 for one blurred by a Gaussian of sigma 3, and 0 for a flat image. It does not depend
// on the picture's contrast.
export function sharpnessOfSums(
  vertical: StepSums,
  horizontal: StepSums,
): number {
  const shares = [vertical, horizontal]
    .map(blurShare)
    .filter((share): share is number => share !== null);
  if (shares.length === 0) return 0;
  return Math.min(1, Math.max(0, 1 - Math.max(...shares)));
}

export function sharpnessOfGrey(cv: CV, grey: Mat): number {
  const sums = (vertical: boolean) =>
    stepSumsOfRows(cv, grey, vertical, 0, grey.rows);
  return sharpnessOfSums(sums(true), sums(false));
}

// The 3 × 3 kernel [1 −2 1; −2 4 −2; 1 −2 1] responds to the curvature of the picture in both
// directions and not to its slopes; on white noise of standard deviation σ its response has
// standard deviation 6σ. It is [1 −2 1] down the rows times [1 −2 1] along them, and is applied
// as the two: its sums are whole numbers, the same either way, in half the time.
const NOISE_KERNEL_SIDE = [1, -2, 1];
const NOISE_KERNEL_GAIN = 6;
// The median of |x| of a normal x is 0.6745 of its standard deviation.
const HALF_NORMAL_MEDIAN = 0.6745;

function medianLevel(histogram: number[]): number {
  const half = histogram.reduce((sum, count) => sum + count, 0) / 2;
  let seen = 0;
  for (let level = 0; level < histogram.length; level++) {
    seen += histogram[level];
    if (seen >= half) return level;
  }
  return histogram.length - 1;
}

// The counts of the kernel's response magnitudes (0..255) over the `count` rows from `top` of a
// grey picture, which holds the row on either side of them (or ends where the photo ends).
export function noiseCountsOfRows(
  cv: CV,
  grey: Mat,
  top: number,
  count: number,
): number[] {
  const kernel = cv.matFromArray(1, 3, cv.CV_32F, NOISE_KERNEL_SIDE);
  const response = new cv.Mat();
  const magnitude = new cv.Mat();
  let rows: Mat | null = null;
  try {
    cv.sepFilter2D(grey, response, cv.CV_16S, kernel, kernel);
    cv.convertScaleAbs(response, magnitude);
    rows = magnitude.roi(new cv.Rect(0, top, magnitude.cols, count));
    return computeHistogramOfGrey(cv, rows);
  } finally {
    release(kernel, response, magnitude, rows);
  }
}

// The standard deviation of the noise in grey levels, from the counts of the response
// magnitudes. Edges and texture give strong responses in a minority of pixels, which the median
// passes over; the noise is in every pixel.
export function noiseSigmaOfCounts(counts: number[]): number {
  return medianLevel(counts) / HALF_NORMAL_MEDIAN / NOISE_KERNEL_GAIN;
}

export function noiseSigmaOfGrey(cv: CV, grey: Mat): number {
  return noiseSigmaOfCounts(noiseCountsOfRows(cv, grey, 0, grey.rows));
}

// Noise of this standard deviation (grey levels) or more counts as noise level 1.
export const FULL_NOISE_SIGMA = 50;

export const noiseLevelOfSigma = (sigma: number) =>
  Math.min(1, sigma / FULL_NOISE_SIGMA);

export function noiseLevelOfGrey(cv: CV, grey: Mat): number {
  return noiseLevelOfSigma(noiseSigmaOfGrey(cv, grey));
}

// The gates, set on photographs of fur, buildings, streets, a city from the air, a circuit board,
// fruit, sport and foliage: sharp, they measure 0.59 to 0.83 and blurred with a Gaussian of sigma
// 3 0.16 to 0.29; clean, their noise is 0.15 at most (7.7 levels, in fur) and with noise of
// sigma 25 added to each colour 0.30 at least.
export const SOFT_BELOW = 0.45;
export const NOISY_ABOVE = 0.2;

export const isSoft = (sharpness: number) => sharpness < SOFT_BELOW;
export const isNoisy = (noiseLevel: number) => noiseLevel > NOISY_ABOVE;
