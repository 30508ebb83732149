// Measures taken on the grey image: the spread of its Laplacian, which both the print analysis
// and the automatic enhancement use as their sharpness measure.
import { release, type CV, type Mat } from "./cv";

// A new 1-channel grey image (BT.601 weights) of a 1-, 3- or 4-channel RGB(A) image.
export function greyOf(cv: CV, image: Mat): Mat {
  const grey = new cv.Mat();
  try {
    const channels = image.channels();
    if (channels === 4) cv.cvtColor(image, grey, cv.COLOR_RGBA2GRAY);
    else if (channels === 3) cv.cvtColor(image, grey, cv.COLOR_RGB2GRAY);
    else image.copyTo(grey);
    return grey;
  } catch (error) {
    release(grey);
    throw error;
  }
}

// Population standard deviation of the 4-neighbour Laplacian of a grey image. The Laplacian of
// 8-bit levels is an integer from −1020 to 1020, so 16-bit integers hold it exactly, at a quarter
// of the memory of 64-bit floats.
export function laplacianStdDev(cv: CV, grey: Mat): number {
  const laplacian = new cv.Mat();
  const mean = new cv.Mat();
  const std = new cv.Mat();
  try {
    cv.Laplacian(grey, laplacian, cv.CV_16S, 1);
    cv.meanStdDev(laplacian, mean, std);
    return std.data64F[0];
  } finally {
    release(laplacian, mean, std);
  }
}

// min(1, standard deviation of the Laplacian / 500): 0 for a flat image, 1 for a very busy one.
export function sharpnessOfGrey(cv: CV, grey: Mat): number {
  return Math.min(1, laplacianStdDev(cv, grey) / 500);
}
