// @vitest-environment node
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import type { CV, Mat } from "../imaging/cv";
import {
  makeImage,
  realRuntime,
  RUNTIME_LOAD_MS,
  valuesOf,
  type PixelFn,
} from "../imaging/testImages";
import { coverCut, fitToTarget } from "./fitToTarget";
import { trackMats, type MatTracker } from "./matTracking";

let cv: CV;
let mats: MatTracker;
beforeAll(async () => {
  mats = trackMats(await realRuntime());
  cv = mats.cv;
}, RUNTIME_LOAD_MS);
afterEach(() => {
  for (const mat of mats.live()) mat.delete();
  mats.reset();
});
afterAll(() => mats.uninstall());

const coordinates: PixelFn = (x, y) => [x * 10, y * 10, 50, 255];
// Constant over 2 × 2 blocks, so that halving by area averaging is exact.
const blocks: PixelFn = (x, y) => [
  Math.floor(x / 2) * 40,
  Math.floor(y / 2) * 40,
  9,
  255,
];

// The expected pixels of a w × h region at (left, top) of a picture given by its pixel rule.
function regionValues(
  pixel: PixelFn,
  left: number,
  top: number,
  w: number,
  h: number,
): number[] {
  const values: number[] = [];
  for (let y = top; y < top + h; y++)
    for (let x = left; x < left + w; x++) values.push(...pixel(x, y));
  return values;
}

describe("coverCut", () => {
  it.each([
    ["centred", [10, 6, 6, 6, 0, 0], [2, 0]],
    ["an odd overhang rounds the cut down", [11, 6, 6, 6, 0, 0], [2, 0]],
    ["a photo right of centre moves the cut left", [10, 6, 6, 6, 1, 0], [1, 0]],
    ["a photo left of centre moves it right", [10, 6, 6, 6, -1, 0], [3, 0]],
    ["clamped at the left edge", [10, 6, 6, 6, 5, 0], [0, 0]],
    ["clamped at the right edge", [10, 6, 6, 6, -9, 0], [4, 0]],
    ["vertically, below centre", [4, 9, 4, 5, 0, 1], [0, 1]],
    ["vertically, clamped at the bottom", [4, 9, 4, 5, 0, -7], [0, 4]],
  ])("%s", async (_name, [w, h, tw, th, ox, oy], [left, top]) => {
    expect(coverCut(w, h, tw, th, ox, oy)).toEqual({
      left,
      top,
      width: tw,
      height: th,
    });
  });
});

describe("fitToTarget", () => {
  it.each([
    ["centred", 0, 0, 2, 0],
    ["moved by the offsets", 1, 0, 1, 0],
    ["clamped", -20, 3, 4, 0],
  ])(
    "cuts a wide photo that already has the target's height: %s",
    async (_name, ox, oy, left, top) => {
      const result = await fitToTarget(
        makeImage(cv, 10, 6, 4, coordinates),
        6,
        6,
        ox,
        oy,
      );
      expect([result.cols, result.rows]).toEqual([6, 6]);
      expect(valuesOf(result)).toEqual(
        regionValues(coordinates, left, top, 6, 6),
      );
    },
  );

  it("halves a photo by area and cuts the overhang, offsets applied after the resize", async () => {
    // 8 × 4 to 3 × 2: scale 0.5 gives 4 × 2, one column too many.
    const result = await fitToTarget(
      makeImage(cv, 8, 4, 4, blocks),
      3,
      2,
      -1,
      0,
    );
    const halved: PixelFn = (x, y) => blocks(2 * x, 2 * y);
    expect(valuesOf(result)).toEqual(regionValues(halved, 1, 0, 3, 2));
  });

  // Constant over 4 × 4 blocks, so that shrinking by 2 or 4 on either axis is exact.
  const squares: PixelFn = (x, y) => [
    Math.floor(x / 4) * 80,
    Math.floor(y / 4) * 80,
    9,
    255,
  ];
  it.each([
    [
      "square pixels: the square photo covers a wide target and loses rows",
      [4, 2, 1],
      (x: number, y: number) => squares(2 * x, 2 * (y + 1)),
    ],
    [
      "half as many rows as columns per mm (600 × 300 dpi): nothing lost",
      [4, 2, 0.5],
      (x: number, y: number) => squares(2 * x, 4 * y),
    ],
    [
      "twice as many rows as columns per mm (300 × 600 dpi): nothing lost",
      [2, 4, 2],
      (x: number, y: number) => squares(4 * x, 2 * y),
    ],
  ])(
    "scales each axis by its own resolution: %s",
    async (_name, [width, height, rowsPerColumn], expected) => {
      const result = await fitToTarget(
        makeImage(cv, 8, 8, 4, squares),
        width,
        height,
        0,
        0,
        rowsPerColumn,
      );
      expect([result.cols, result.rows]).toEqual([width, height]);
      expect(valuesOf(result)).toEqual(
        regionValues(expected, 0, 0, width, height),
      );
    },
  );

  it("enlarges a photo smaller than its target to cover it exactly", async () => {
    const grey: PixelFn = () => [120, 120, 120, 255];
    const result = await fitToTarget(makeImage(cv, 3, 2, 4, grey), 7, 5, 0, 0);
    expect([result.cols, result.rows]).toEqual([7, 5]);
    expect(valuesOf(result)).toEqual(regionValues(grey, 0, 0, 7, 5));
  });

  it("hands back a photo of exactly the target's size itself, copying nothing", async () => {
    const image = makeImage(cv, 5, 4, 4, coordinates);
    expect((await fitToTarget(image, 5, 4, 3, 3)) === image).toBe(true);
    expect(image.isDeleted()).toBe(false);
    expect(mats.othersAlive(image)).toBe(0);
  });

  it("keeps only the result alive", async () => {
    const image = makeImage(cv, 9, 7, 4, coordinates);
    const result = await fitToTarget(image, 4, 4, 0, 0);
    expect(image.isDeleted()).toBe(true);
    expect(result.isDeleted()).toBe(false);
    expect(mats.othersAlive(result)).toBe(0);
  });

  it("deletes the photo it took over when the resize fails", async () => {
    const image: Mat = makeImage(cv, 9, 7, 4, coordinates);
    await expect(fitToTarget(image, 0, 0, 0, 0)).rejects.toThrow();
    expect(mats.othersAlive()).toBe(0);
  });
});
