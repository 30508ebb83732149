// The grey form of a picture, which the measures of sharpness, noise, text and tone work on.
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
