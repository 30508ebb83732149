// How sharp a picture is and how much noise it carries, measured on its grey form. Both the
// print analysis and the editor's Auto Enhance read them, and both decide with the same gates
// whether a picture is soft enough to sharpen or noisy enough to smooth.
import { release, type CV, type Mat } from "./cv";
import { computeHistogramOfGrey } from "./histogram";

// The steps between neighbours along one direction: |image(p) − image(p − 1)|, 8 bits.
function neighbourSteps(cv: CV, image: Mat, vertical: boolean): Mat {
  const { cols, rows } = image;
  const [dx, dy] = vertical ? [0, 1] : [1, 0];
  const ahead = image.roi(new cv.Rect(dx, dy, cols - dx, rows - dy));
  const behind = image.roi(new cv.Rect(0, 0, cols - dx, rows - dy));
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

// Of the variation between neighbours along one direction, the share that a 9-pixel blur along
// it leaves in place: near 1 for a soft picture, whose steps are already spread out, and far
// lower for a sharp one, whose steps the blur takes away. Null for a direction without pairs.
function blurShare(cv: CV, grey: Mat, vertical: boolean): number | null {
  if ((vertical ? grey.rows : grey.cols) < 2) return null;
  const blurred = new cv.Mat();
  let original: Mat | null = null;
  let softened: Mat | null = null;
  try {
    const size = vertical
      ? new cv.Size(1, BLUR_LENGTH)
      : new cv.Size(BLUR_LENGTH, 1);
    cv.blur(grey, blurred, size);
    original = neighbourSteps(cv, grey, vertical);
    softened = neighbourSteps(cv, blurred, vertical);
    const total = cv.mean(original)[0];
    if (total === 0) return 1;
    // What the blur took away, where it took any: saturation keeps the rest at 0.
    cv.subtract(original, softened, softened);
    return (total - cv.mean(softened)[0]) / total;
  } finally {
    release(blurred, original, softened);
  }
}

// 1 − the larger blur share of the two directions: about 0.6 to 0.9 for a sharp photograph,
// below 0.35 for one blurred by a Gaussian of sigma 3, and 0 for a flat image. It does not depend
// on the picture's contrast.
export function sharpnessOfGrey(cv: CV, grey: Mat): number {
  const shares = [true, false]
    .map((vertical) => blurShare(cv, grey, vertical))
    .filter((share): share is number => share !== null);
  if (shares.length === 0) return 0;
  return Math.min(1, Math.max(0, 1 - Math.max(...shares)));
}

// The kernel responds to the curvature of the picture in both directions and not to its slopes;
// on white noise of standard deviation σ its response has standard deviation 6σ.
const NOISE_KERNEL = [1, -2, 1, -2, 4, -2, 1, -2, 1];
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

// The standard deviation of the noise in grey levels. Edges and texture give strong responses
// in a minority of pixels, which the median passes over; the noise is in every pixel.
export function noiseSigmaOfGrey(cv: CV, grey: Mat): number {
  const kernel = cv.matFromArray(3, 3, cv.CV_32F, NOISE_KERNEL);
  const response = new cv.Mat();
  const magnitude = new cv.Mat();
  try {
    cv.filter2D(grey, response, cv.CV_16S, kernel);
    cv.convertScaleAbs(response, magnitude);
    const median = medianLevel(computeHistogramOfGrey(cv, magnitude));
    return median / HALF_NORMAL_MEDIAN / NOISE_KERNEL_GAIN;
  } finally {
    release(kernel, response, magnitude);
  }
}

// Noise of this standard deviation (grey levels) or more counts as noise level 1.
export const FULL_NOISE_SIGMA = 50;

export function noiseLevelOfGrey(cv: CV, grey: Mat): number {
  return Math.min(1, noiseSigmaOfGrey(cv, grey) / FULL_NOISE_SIGMA);
}

// The gates, set on photographs of fur, buildings, streets, a city from the air, a circuit board,
// fruit, sport and foliage: sharp, they measure 0.59 to 0.83 and blurred with a Gaussian of sigma
// 3 0.16 to 0.29; clean, their noise is 0.15 at most (7.7 levels, in fur) and with noise of
// sigma 25 added to each colour 0.30 at least.
export const SOFT_BELOW = 0.45;
export const NOISY_ABOVE = 0.2;

export const isSoft = (sharpness: number) => sharpness < SOFT_BELOW;
export const isNoisy = (noiseLevel: number) => noiseLevel > NOISY_ABOVE;
