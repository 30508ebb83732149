// Per-channel tone maps built as lookup tables, and the alpha handling shared by the operations.
// A table gives exactly the value the formula gives for each of the 256 levels, rounded half to
// even like OpenCV's own conversions, and leaves the alpha channel untouched.
import { release, type CV, type Mat } from "./cv";

export function clamp(value: number, low: number, high: number): number {
  return Math.min(high, Math.max(low, value));
}

// Rounds to the nearest integer, halves to the even neighbour, as OpenCV's saturating casts do.
export function roundHalfEven(value: number): number {
  const floor = Math.floor(value);
  const fraction = value - floor;
  if (fraction > 0.5) return floor + 1;
  if (fraction < 0.5) return floor;
  return floor % 2 === 0 ? floor : floor + 1;
}

export function saturate8(value: number): number {
  return clamp(roundHalfEven(value), 0, 255);
}

// The 256 levels of v × factor + offset, rounded and saturated. The arithmetic is in 32-bit
// floats, as OpenCV's 8-bit conversions do it: 50 × 2.55 is 127.49999999999999 in doubles but
// 127.5 in floats, so brightness 50 lifts 0 to 128 as a conversion would.
export function linearTable(factor: number, offset: number): number[] {
  const f = Math.fround(factor);
  const o = Math.fround(offset);
  return Array.from({ length: 256 }, (_, v) =>
    saturate8(Math.fround(Math.fround(v * f) + o)),
  );
}

function eightBitType(cv: CV, channels: number): number {
  const types = [cv.CV_8UC1, cv.CV_8UC2, cv.CV_8UC3, cv.CV_8UC4];
  return types[channels - 1];
}

// A percentage as a factor (−100 → 0, 0 → 1, up to 3), brightness in percent as levels (±255).
export const percentFactor = (contrast: number) =>
  clamp(1 + contrast / 100, 0, 3);
export const brightnessOffset = (brightness: number) =>
  clamp(brightness * 2.55, -255, 255);

// The levels of v × contrast factor + brightness offset.
export function adjustmentTable(
  brightness: number,
  contrast: number,
): number[] {
  return linearTable(percentFactor(contrast), brightnessOffset(brightness));
}

const MID_GREY = 128 / 255;
// The curve's bend, from darkening to lifting. At 4 the curve's slope at white is 1 / 5, so two
// levels 8 apart at the top of the scale still print more than a level and a half apart; its
// slope at black is 5, so a black patch stays black.
const BEND_RANGE = [-0.8, 4];

// A brightness lift that holds black and white: the curve 255 × x(1 + k) / (1 + kx) of x = v / 255,
// through 0 and 255, whose bend k moves mid-grey by the offset (in levels), as far as a bend
// that keeps the highlights apart allows (mid-grey up to 213). Unlike adding the offset to every
// level, it clips no highlights and greys no blacks.
export function liftTable(offset: number): number[] {
  const target = clamp(MID_GREY + offset / 255, 0.01, 0.99);
  const bend = clamp(
    (target - MID_GREY) / (MID_GREY * (1 - target)),
    BEND_RANGE[0],
    BEND_RANGE[1],
  );
  return Array.from({ length: 256 }, (_, v) => {
    const x = v / 255;
    return saturate8((255 * x * (1 + bend)) / (1 + bend * x));
  });
}

// The levels of v × contrast factor, then lifted by the brightness in percent as `liftTable` lifts.
export function liftedAdjustmentTable(
  brightness: number,
  contrast: number,
): number[] {
  const lift = liftTable(brightnessOffset(brightness));
  return linearTable(percentFactor(contrast), 0).map((v) => lift[v]);
}

const IDENTITY = Array.from({ length: 256 }, (_, v) => v);

// Applies one table per channel (a missing table leaves its channel as it is). Returns a new Mat.
export function applyChannelTables(
  cv: CV,
  image: Mat,
  tables: (number[] | null)[],
): Mat {
  const channels = image.channels();
  const data = new Uint8Array(256 * channels);
  for (let c = 0; c < channels; c++) {
    const table = tables[c] ?? IDENTITY;
    for (let v = 0; v < 256; v++) data[v * channels + c] = table[v];
  }
  const lut = cv.matFromArray(
    1,
    256,
    eightBitType(cv, channels),
    Array.from(data),
  );
  const result = new cv.Mat();
  try {
    cv.LUT(image, lut, result);
    return result;
  } catch (error) {
    release(result);
    throw error;
  } finally {
    release(lut);
  }
}

// Applies one table to every colour channel of a 1-, 3- or 4-channel image; the fourth channel,
// alpha, keeps its values. Returns a new Mat.
export function applyColourTable(cv: CV, image: Mat, table: number[]): Mat {
  return applyChannelTables(cv, image, [table, table, table, null]);
}

// The colour channels of an image as a new 3-channel Mat (a 1-channel image is expanded).
export function colourPart(cv: CV, image: Mat): Mat {
  const rgb = new cv.Mat();
  try {
    const channels = image.channels();
    if (channels === 4) cv.cvtColor(image, rgb, cv.COLOR_RGBA2RGB);
    else if (channels === 1) cv.cvtColor(image, rgb, cv.COLOR_GRAY2RGB);
    else image.copyTo(rgb);
    return rgb;
  } catch (error) {
    release(rgb);
    throw error;
  }
}

// The planes of an image as separate Mats, which the caller deletes.
export function splitPlanes(cv: CV, image: Mat): Mat[] {
  const vector = new cv.MatVector();
  try {
    cv.split(image, vector);
    return Array.from({ length: vector.size() }, (_, i) => vector.get(i));
  } finally {
    vector.delete();
  }
}

// A new RGBA Mat of the colour channels of rgb and the alpha channel of an RGBA source.
export function withAlphaFrom(cv: CV, rgb: Mat, source: Mat): Mat {
  const result = new cv.Mat();
  const sources = new cv.MatVector();
  const targets = new cv.MatVector();
  try {
    cv.cvtColor(rgb, result, cv.COLOR_RGB2RGBA);
    sources.push_back(source);
    targets.push_back(result);
    cv.mixChannels(sources, targets, [3, 3]);
    return result;
  } catch (error) {
    release(result);
    throw error;
  } finally {
    sources.delete();
    targets.delete();
  }
}

// Writes the colour channels of rgb over those of an RGBA image of the same size, whose alpha
// stays: the image is changed, no new picture is made.
export function putColourChannels(cv: CV, rgb: Mat, image: Mat): void {
  if (rgb.rows !== image.rows || rgb.cols !== image.cols)
    throw new Error("The colour channels do not match the image");
  const sources = new cv.MatVector();
  const targets = new cv.MatVector();
  try {
    sources.push_back(rgb);
    targets.push_back(image);
    cv.mixChannels(sources, targets, [0, 0, 1, 1, 2, 2]);
  } finally {
    sources.delete();
    targets.delete();
  }
}

// Runs work on the colour channels of a 3- or 4-channel image and returns a new Mat with the
// input's channel count and, for 4 channels, the input's alpha unchanged.
export function onColourChannels(
  cv: CV,
  image: Mat,
  work: (rgb: Mat) => Mat,
): Mat {
  if (image.channels() !== 4) return work(image);
  const rgb = colourPart(cv, image);
  let processed: Mat | null = null;
  try {
    processed = work(rgb);
    return withAlphaFrom(cv, processed, image);
  } finally {
    release(rgb, processed);
  }
}
