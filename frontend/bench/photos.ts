// Photo-like test pictures for the benchmarks: a sky above, a skin-toned patch, smooth shading
// and a little noise, built pixel by pixel so that every run measures the same picture.
import type { CV, Mat } from "../app/imaging/cv";

export function syntheticPhoto(cv: CV, width: number, height: number): Mat {
  const mat = new cv.Mat(height, width, cv.CV_8UC4);
  const data = mat.data;
  let seed = 12345;
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      seed = (Math.imul(seed, 1664525) + 1013904223) >>> 0;
      const noise = (seed >>> 24) % 9;
      const at = (y * width + x) * 4;
      const inPatch =
        Math.abs(x - width / 2) < width / 6 &&
        Math.abs(y - (2 * height) / 3) < height / 6;
      const base =
        y < height / 3
          ? [70, 130, 220]
          : inPatch
            ? [224, 172, 140]
            : [90, 120 + (x * 60) / width, 60];
      for (let c = 0; c < 3; c++) data[at + c] = Math.min(255, base[c] + noise);
      data[at + 3] = 255;
    }
  }
  return mat;
}

export const SIZES = {
  "12 MP": [4000, 3000],
  "24 MP": [6000, 4000],
  "Letter 300 dpi": [2550, 3300],
  "Letter 600 dpi": [5100, 6600],
  "editor 1500 px": [1500, 1125],
} as const;
