// The RGBA pixels that a picture puts on a canvas before it is encoded.
import { release, type CV, type Mat } from "./cv";
import { sharedHandle } from "./matCopies";
import { colourPart } from "./pixelMaps";

const isJpeg = (type: string) => /^image\/jpe?g$/i.test(type);

// Copies channel 3 of an RGBA image into each channel of a new Mat of the given type.
function alphaSpread(cv: CV, rgba: Mat, channels: 1 | 3): Mat {
  const target = new cv.Mat(
    rgba.rows,
    rgba.cols,
    channels === 1 ? cv.CV_8UC1 : cv.CV_8UC3,
  );
  const sources = new cv.MatVector();
  const targets = new cv.MatVector();
  try {
    sources.push_back(rgba);
    targets.push_back(target);
    cv.mixChannels(
      sources,
      targets,
      channels === 1 ? [3, 0] : [3, 0, 3, 1, 3, 2],
    );
    return target;
  } catch (error) {
    release(target);
    throw error;
  } finally {
    sources.delete();
    targets.delete();
  }
}

function isOpaque(cv: CV, rgba: Mat): boolean {
  const alpha = alphaSpread(cv, rgba, 1);
  const noMask = new cv.Mat();
  try {
    return cv.minMaxLoc(alpha, noMask).minVal === 255;
  } finally {
    release(alpha, noMask);
  }
}

// Composites an RGBA image onto opaque white: c × a / 255 + (255 − a), alpha 255. A new Mat;
// an opaque image is its own composite, returned as a shared handle.
export function flattenOntoWhite(cv: CV, rgba: Mat): Mat {
  if (isOpaque(cv, rgba)) return sharedHandle(rgba);
  const alpha3 = alphaSpread(cv, rgba, 3);
  const rgb = colourPart(cv, rgba);
  const scaled = new cv.Mat();
  const inverse = new cv.Mat();
  const flat = new cv.Mat();
  const result = new cv.Mat();
  try {
    cv.multiply(rgb, alpha3, scaled, 1 / 255);
    cv.bitwise_not(alpha3, inverse);
    cv.add(scaled, inverse, flat);
    cv.cvtColor(flat, result, cv.COLOR_RGB2RGBA);
    return result;
  } catch (error) {
    release(result);
    throw error;
  } finally {
    release(alpha3, rgb, scaled, inverse, flat);
  }
}

// The RGBA pixels that go onto the canvas for an encoding of the given type: colour and grey
// images are expanded with alpha 255; for JPEG, which has no alpha, RGBA is flattened onto
// white so that transparent areas do not come out black. A new Mat to be read, not written: an
// image that already is what the canvas takes comes back as a shared handle.
export function canvasPixels(cv: CV, mat: Mat, type: string): Mat {
  const channels = mat.channels();
  if (channels === 4)
    return isJpeg(type) ? flattenOntoWhite(cv, mat) : sharedHandle(mat);
  const rgba = new cv.Mat();
  try {
    cv.cvtColor(
      mat,
      rgba,
      channels === 3 ? cv.COLOR_RGB2RGBA : cv.COLOR_GRAY2RGBA,
    );
    return rgba;
  } catch (error) {
    release(rgba);
    throw error;
  }
}

// A new Mat of RGBA pixel bytes laid out row by row.
export function matFromPixels(
  cv: CV,
  pixels: ArrayLike<number>,
  width: number,
  height: number,
): Mat {
  const mat = new cv.Mat(height, width, cv.CV_8UC4);
  mat.data.set(pixels);
  return mat;
}
