// The print analysis's detectors: skin, sky, text, noise and the dominant colours. Each public
// detector takes the RGBA image and never throws; the analysis itself calls the inner forms
// with the colour, HSV and grey images it has already made.
import { release, type CV, type Mat } from "./cv";
import { greyOf } from "./greyMeasures";
import { noiseLevelOfGrey } from "./qualityMeasures";
import { getOpenCv } from "./openCvAccess";

// The image as 3-channel RGB, and whether that Mat is new and must be deleted by the caller.
export function toRgb(image: Mat): { rgb: Mat; mustDelete: boolean } {
  const cv = getOpenCv();
  const channels = image.channels();
  if (channels === 3) return { rgb: image, mustDelete: false };
  const rgb = new cv.Mat();
  try {
    cv.cvtColor(
      image,
      rgb,
      channels === 4 ? cv.COLOR_RGBA2RGB : cv.COLOR_GRAY2RGB,
    );
  } catch (error) {
    release(rgb);
    throw error;
  }
  return { rgb, mustDelete: true };
}

function withRgb<T>(image: Mat, work: (rgb: Mat) => T): T {
  const { rgb, mustDelete } = toRgb(image);
  try {
    return work(rgb);
  } finally {
    if (mustDelete) release(rgb);
  }
}

function bounds(cv: CV, values: number[]): Mat {
  return cv.matFromArray(1, 3, cv.CV_64F, values);
}

// The mask of skin-coloured pixels (Y 0..255, Cr 133..173, Cb 77..127) of an RGB or RGBA image.
export function skinMaskOfRgb(cv: CV, rgb: Mat): Mat {
  const ycrcb = new cv.Mat();
  const low = bounds(cv, [0, 133, 77]);
  const high = bounds(cv, [255, 173, 127]);
  const mask = new cv.Mat();
  try {
    cv.cvtColor(rgb, ycrcb, cv.COLOR_RGB2YCrCb);
    cv.inRange(ycrcb, low, high, mask);
    return mask;
  } catch (error) {
    release(mask);
    throw error;
  } finally {
    release(ycrcb, low, high);
  }
}

export function skinCountOfRgb(cv: CV, rgb: Mat): number {
  const mask = skinMaskOfRgb(cv, rgb);
  try {
    return cv.countNonZero(mask);
  } finally {
    release(mask);
  }
}

export function skinShareOfRgb(cv: CV, rgb: Mat): number {
  return skinCountOfRgb(cv, rgb) / (rgb.rows * rgb.cols);
}

// The sky-blue pixels (H 100..130, S and V 50..255) in the first `rows` rows of an HSV image.
export function skyCountOfHsv(cv: CV, hsv: Mat, rows: number): number {
  if (rows <= 0) return 0;
  const top = hsv.roi(new cv.Rect(0, 0, hsv.cols, rows));
  const low = bounds(cv, [100, 50, 50]);
  const high = bounds(cv, [130, 255, 255]);
  const mask = new cv.Mat();
  try {
    cv.inRange(top, low, high, mask);
    return cv.countNonZero(mask);
  } finally {
    release(top, low, high, mask);
  }
}

// The share of sky-blue pixels in the top half of an HSV image.
export function skyShareOfHsv(cv: CV, hsv: Mat): number {
  const topRows = Math.floor(hsv.rows / 2);
  if (topRows === 0) return 0;
  return skyCountOfHsv(cv, hsv, topRows) / (topRows * hsv.cols);
}

// Above this share of edge pixels, edges are dense.
export const TEXT_EDGE_DENSITY = 0.15;

// Text shows as dense edges with many horizontal runs of at least 20 edge pixels. Sparse edges
// already rule text out, so the runs are only looked for among dense ones.
export function textOfGrey(cv: CV, grey: Mat): boolean {
  const edges = new cv.Mat();
  const lines = new cv.Mat();
  const element = cv.getStructuringElement(cv.MORPH_RECT, new cv.Size(20, 1));
  try {
    cv.Canny(grey, edges, 50, 150);
    const pixels = grey.rows * grey.cols;
    const edgeDensity = cv.countNonZero(edges) / pixels;
    if (edgeDensity <= TEXT_EDGE_DENSITY) return false;
    cv.morphologyEx(edges, lines, cv.MORPH_OPEN, element);
    return cv.countNonZero(lines) / pixels > 0.02;
  } finally {
    release(edges, lines, element);
  }
}

function thumbnailRgb(cv: CV, image: Mat): Mat {
  const scale = Math.min(1, 100 / Math.max(image.rows, image.cols));
  const size = new cv.Size(
    Math.round(image.cols * scale),
    Math.round(image.rows * scale),
  );
  const small = new cv.Mat();
  const rgb = new cv.Mat();
  try {
    cv.resize(image, small, size, 0, 0, cv.INTER_LINEAR);
    if (small.channels() === 4) cv.cvtColor(small, rgb, cv.COLOR_RGBA2RGB);
    else small.copyTo(rgb);
    return rgb;
  } catch (error) {
    release(rgb);
    throw error;
  } finally {
    release(small);
  }
}

interface Cell {
  colour: string;
  count: number;
}

function cellColour(
  rgb: Mat,
  x0: number,
  y0: number,
  x1: number,
  y1: number,
): Cell {
  const sums = [0, 0, 0];
  const channels = rgb.channels();
  const data = rgb.data;
  for (let y = y0; y < y1; y++) {
    for (let x = x0; x < x1; x++) {
      const at = (y * rgb.cols + x) * channels;
      for (let c = 0; c < 3; c++) sums[c] += data[at + c];
    }
  }
  const count = (x1 - x0) * (y1 - y0);
  const [r, g, b] = sums.map((sum) => Math.round(sum / count));
  return { colour: `rgb(${r}, ${g}, ${b})`, count };
}

function nineCells(rgb: Mat): Cell[] {
  const width = Math.floor(rgb.cols / 3);
  const height = Math.floor(rgb.rows / 3);
  const cells: Cell[] = [];
  if (width === 0 || height === 0) return cells;
  for (let cy = 0; cy < 3; cy++) {
    for (let cx = 0; cx < 3; cx++) {
      const x1 = Math.min((cx + 1) * width, rgb.cols);
      const y1 = Math.min((cy + 1) * height, rgb.rows);
      cells.push(cellColour(rgb, cx * width, cy * height, x1, y1));
    }
  }
  return cells;
}

export function dominantColorsOf(cv: CV, image: Mat, count: number): string[] {
  const rgb = thumbnailRgb(cv, image);
  try {
    const cells = nineCells(rgb).sort((a, b) => b.count - a.count);
    return cells.slice(0, count).map((cell) => cell.colour);
  } finally {
    release(rgb);
  }
}

// Runs a detector; a failure is logged with its warning and gives the detector's default.
export function guarded<T>(warning: string, fallback: T, detect: () => T): T {
  try {
    return detect();
  } catch (error) {
    console.warn(warning, error);
    return fallback;
  }
}

function detector<T>(warning: string, fallback: T, detect: (cv: CV) => T): T {
  return guarded(warning, fallback, () => detect(getOpenCv()));
}

export function detectSkinTone(image: Mat): boolean {
  return detector("Skin tone detection failed:", false, (cv) =>
    withRgb(image, (rgb) => skinShareOfRgb(cv, rgb) > 0.05),
  );
}

export function detectSky(image: Mat): boolean {
  return detector("Sky detection failed:", false, (cv) =>
    withRgb(image, (rgb) => {
      const hsv = new cv.Mat();
      try {
        cv.cvtColor(rgb, hsv, cv.COLOR_RGB2HSV);
        return skyShareOfHsv(cv, hsv) > 0.2;
      } finally {
        release(hsv);
      }
    }),
  );
}

function withGrey<T>(cv: CV, image: Mat, work: (grey: Mat) => T): T {
  const grey = greyOf(cv, image);
  try {
    return work(grey);
  } finally {
    release(grey);
  }
}

export function detectText(image: Mat): boolean {
  return detector("Text detection failed:", false, (cv) =>
    withGrey(cv, image, (grey) => textOfGrey(cv, grey)),
  );
}

export function estimateNoise(image: Mat): number {
  return detector("Noise estimation failed:", 0, (cv) =>
    withGrey(cv, image, (grey) => noiseLevelOfGrey(cv, grey)),
  );
}

export function extractDominantColors(image: Mat, count = 3): string[] {
  return detector("Dominant color extraction failed:", [], (cv) =>
    dominantColorsOf(cv, image, count),
  );
}
