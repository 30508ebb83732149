// @vitest-environment node
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { release, type CV, type Mat } from "./cv";
import { enhanceForScreen, screenReduction } from "./screenEnhance";
import {
  makeImage,
  realRuntime,
  seededRandom,
  RUNTIME_LOAD_MS,
  type PixelFn,
} from "./testImages";
import {
  DEFAULT_AUTO_ENHANCE_OPTIONS,
  enhanceColours,
  planEnhancement,
} from "./toneEnhance";

let cv: CV;
beforeAll(async () => {
  cv = await realRuntime();
}, RUNTIME_LOAD_MS);

const WIDTH = 1200;
const HEIGHT = 900;
const SHOWN = 400;

// Photo-like pictures: soft shading with a little noise (sharpened and denoised), a busy
// texture (neither), a dark washed-out scene and a vivid one (tone and saturation moved).
function noisy(base: PixelFn, spread: number, alpha = 255): PixelFn {
  const random = seededRandom(7);
  return (x, y) => [
    ...base(x, y).map((v) =>
      Math.max(0, Math.min(255, Math.round(v + (random() - 0.5) * spread))),
    ),
    alpha,
  ];
}
const shading: PixelFn = (x, y) =>
  y < HEIGHT / 3 ? [70, 130, 220] : [90, 120 + (x * 60) / WIDTH, 60];
const texture: PixelFn = (x, y) =>
  (Math.floor(x / 3) + Math.floor(y / 3)) % 2 ? [200, 180, 150] : [40, 60, 90];
const dark: PixelFn = (x, y) => [30 + (x * 40) / WIDTH, 35, 40 + y / 30];
const vivid: PixelFn = (x) => (x < WIDTH / 2 ? [230, 30, 40] : [20, 200, 60]);
// Fine waves, close to the finest detail a reduction to a third keeps.
const fineWaves: PixelFn = (x, y) => {
  const v =
    128 + 110 * Math.sin((Math.PI * x) / 6) * Math.sin((Math.PI * y) / 6);
  return [v, v * 0.9, v * 0.8];
};

// Soft at full size, yet sharp once reduced to a third.
const broadWaves: PixelFn = (x, y) => {
  const v =
    128 + 110 * Math.sin((Math.PI * x) / 12) * Math.sin((Math.PI * y) / 12);
  return [v, v * 0.9, v * 0.8];
};

const PICTURES: [string, PixelFn][] = [
  ["soft shading", noisy(shading, 9)],
  ["busy texture", noisy(texture, 20)],
  ["dark scene", noisy(dark, 6)],
  ["vivid colours", noisy(vivid, 6)],
  ["soft shading, half transparent", noisy(shading, 9, 128)],
  ["fine soft waves", noisy(fineWaves, 2)],
];

const made: Mat[] = [];
const keep = (mat: Mat) => (made.push(mat), mat);
afterAll(() => release(...made));

// The whole-size enhancement reduced to the screen's size, as the print's look at that size.
function reducedFull(picture: Mat, width: number, height: number): Mat {
  const full = keep(enhanceColours(cv, picture, DEFAULT_AUTO_ENHANCE_OPTIONS));
  const reduced = keep(new cv.Mat());
  cv.resize(full, reduced, new cv.Size(width, height), 0, 0, cv.INTER_AREA);
  return reduced;
}

function differences(a: Mat, b: Mat): { mean: number; p99: number } {
  const counts = new Array<number>(256).fill(0);
  let sum = 0;
  for (let i = 0; i < a.data.length; i++) {
    const d = Math.abs(a.data[i] - b.data[i]);
    counts[d] += 1;
    sum += d;
  }
  let seen = 0;
  let p99 = 0;
  while (seen < 0.99 * a.data.length) seen += counts[p99++];
  return { mean: sum / a.data.length, p99: p99 - 1 };
}

describe("Auto Enhance at the screen's size", () => {
  it.each(PICTURES)(
    "%s looks as the whole-size enhancement reduced",
    (_, pixel) => {
      const picture = keep(makeImage(cv, WIDTH, HEIGHT, 4, pixel));
      const shown = keep(
        enhanceForScreen(cv, picture, SHOWN, DEFAULT_AUTO_ENHANCE_OPTIONS),
      );
      expect([shown.cols, shown.rows, shown.channels()]).toEqual([400, 300, 3]);
      const expected = reducedFull(picture, shown.cols, shown.rows);
      const { mean, p99 } = differences(shown, expected);
      // Within 1 % of the scale on average; the finest texture differs most, as the reduced
      // sharpening only approximates the full-size one.
      expect(mean).toBeLessThan(2.5);
      expect(p99).toBeLessThanOrEqual(8);
    },
  );

  it("decides on the whole picture's sharpness, which its reduction does not show", () => {
    const picture = keep(makeImage(cv, WIDTH, HEIGHT, 4, noisy(broadWaves, 2)));
    const reduced = keep(new cv.Mat());
    cv.resize(picture, reduced, new cv.Size(400, 300), 0, 0, cv.INTER_AREA);
    const options = DEFAULT_AUTO_ENHANCE_OPTIONS;
    expect(planEnhancement(cv, picture, options)).toMatchObject({
      sharpen: true,
      denoise: false,
    });
    expect(planEnhancement(cv, reduced, options).sharpen).toBe(false);
  });

  it("enhances a picture no larger than the screen at its own size", () => {
    const picture = keep(makeImage(cv, 300, 200, 4, noisy(shading, 9)));
    const shown = keep(
      enhanceForScreen(cv, picture, SHOWN, DEFAULT_AUTO_ENHANCE_OPTIONS),
    );
    const whole = keep(
      enhanceColours(cv, picture, DEFAULT_AUTO_ENHANCE_OPTIONS),
    );
    expect([shown.cols, shown.rows]).toEqual([300, 200]);
    expect(differences(shown, whole).mean).toBe(0);
  });

  it.each([
    [4000, 1200, 3],
    [4000, 1920, 2],
    [3840, 1920, 2],
    [1919, 1920, 1],
    [6000, 0, 6000],
  ])(
    "reduces a %i px side for a %i px screen by %i",
    (longest, side, factor) => {
      expect(screenReduction(longest, side)).toBe(factor);
    },
  );
});
