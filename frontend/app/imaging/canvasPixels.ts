// The RGBA pixels that a picture puts on a canvas before it is encoded.
import { release, type CV, type Mat } from "./cv";
import { colourPart, withAlpha } from "./pixelMaps";

const isJpeg = (type: string) => /^image\/jpe?g$/i.test(type);

// Composites an RGBA image onto opaque white: c × a / 255 + (255 − a), alpha 255. A new Mat.
export function flattenOntoWhite(cv: CV, rgba: Mat): Mat {
  const planes = new cv.MatVector();
  const alpha3 = new cv.Mat();
  const rgb = colourPart(cv, rgba);
  const scaled = new cv.Mat();
  const inverse = new cv.Mat();
  const flat = new cv.Mat();
  const opaque = new cv.Mat(
    rgba.rows,
    rgba.cols,
    cv.CV_8UC1,
    new cv.Scalar(255),
  );
  try {
    cv.split(rgba, planes);
    const alpha = planes.get(3);
    try {
      cv.cvtColor(alpha, alpha3, cv.COLOR_GRAY2RGB);
    } finally {
      alpha.delete();
    }
    cv.multiply(rgb, alpha3, scaled, 1 / 255);
    cv.bitwise_not(alpha3, inverse);
    cv.add(scaled, inverse, flat);
    return withAlpha(cv, flat, opaque);
  } finally {
    for (let i = 0; i < planes.size(); i++) planes.get(i).delete();
    planes.delete();
    release(alpha3, rgb, scaled, inverse, flat, opaque);
  }
}

// The RGBA pixels that go onto the canvas for an encoding of the given type: colour and grey
// images are expanded with alpha 255; for JPEG, which has no alpha, RGBA is flattened onto
// white so that transparent areas do not come out black. A new Mat.
export function canvasPixels(cv: CV, mat: Mat, type: string): Mat {
  const channels = mat.channels();
  if (channels === 4)
    return isJpeg(type) ? flattenOntoWhite(cv, mat) : mat.clone();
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
