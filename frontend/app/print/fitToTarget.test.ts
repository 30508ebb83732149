// @vitest-environment node
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import type { CV, Mat } from "../imaging/cv";
import { deepCopy } from "../imaging/matCopies";
import {
  makeImage,
  realRuntime,
  RUNTIME_LOAD_MS,
  valuesOf,
  type PixelFn,
} from "../imaging/testImages";
import { coverCut, fitForPage, fitPlanOf, fitToTarget } from "./fitToTarget";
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

describe("fitPlanOf", () => {
  it.each([
    // 8 × 4 to 3 × 2 at scale 0.5: the cover is 4 × 2, its columns 1..4 come from 2..8.
    [
      "a shrink cut by an offset",
      [8, 4],
      [3, 2, -1, 0, 1],
      { left: 2, top: 0, width: 6, height: 4 },
      [3, 2],
      null,
    ],
    // 3 × 2 to 7 × 5 at scale 2.5: the cover is 8 × 5, its columns 0..7 need all three.
    [
      "an enlargement",
      [3, 2],
      [7, 5, 0, 0, 1],
      { left: 0, top: 0, width: 3, height: 2 },
      [8, 5],
      { left: 0, top: 0, width: 7, height: 5 },
    ],
    // 10 × 6 to 6 × 6 at scale 1: only the middle columns are shown.
    [
      "a cut at its own size",
      [10, 6],
      [6, 6, 0, 0, 1],
      { left: 2, top: 0, width: 6, height: 6 },
      [6, 6],
      null,
    ],
    // 8 × 8 to 4 × 2 with half as many rows per column: scale 0.5 across, 0.25 down.
    [
      "half as many rows as columns",
      [8, 8],
      [4, 2, 0, 0, 0.5],
      { left: 0, top: 0, width: 8, height: 8 },
      [4, 2],
      null,
    ],
  ])(
    "shows only the picture's needed pixels: %s",
    (
      _name,
      [cols, rows],
      [width, height, offsetX, offsetY, rowsPerColumn],
      region,
      size,
      cut,
    ) => {
      const plan = fitPlanOf(cols, rows, {
        width,
        height,
        offsetX,
        offsetY,
        rowsPerColumn,
      });
      expect(plan.region).toEqual(region);
      expect([plan.width, plan.height]).toEqual(size);
      expect(plan.cut).toEqual(cut);
    },
  );
});

describe("fitForPage", () => {
  // A finishing step that records the size it saw and hands back a copy.
  function recordingFinish() {
    const seen: number[][] = [];
    const step = (image: Mat) => {
      seen.push([image.cols, image.rows]);
      return deepCopy(image);
    };
    return { seen, step };
  }

  it("shrinks first and finishes the photo at its printed size, as the fit makes it", async () => {
    const finish = recordingFinish();
    const target = { width: 3, height: 2, offsetX: -1, offsetY: 0 };
    const fitted = await fitForPage(makeImage(cv, 8, 4, 4, blocks), target, [
      finish.step,
    ]);
    const plain = await fitToTarget(
      makeImage(cv, 8, 4, 4, blocks),
      3,
      2,
      -1,
      0,
    );
    expect(finish.seen).toEqual([[3, 2]]);
    expect(fitted.enlargement).toBeNull();
    expect(valuesOf(fitted.photo)).toEqual(valuesOf(plain));
    expect(mats.othersAlive(fitted.photo, plain)).toBe(0);
  });

  it("finishes an enlarged photo at its own size and leaves the enlargement to the drawing", async () => {
    const finish = recordingFinish();
    // 10 × 6 to 12 × 12: scale 2, the cover is 20 × 12 and its columns 4..16 are 2..8.
    const target = { width: 12, height: 12, offsetX: 0, offsetY: 0 };
    const fitted = await fitForPage(
      makeImage(cv, 10, 6, 4, coordinates),
      target,
      [finish.step],
    );
    expect(finish.seen).toEqual([[6, 6]]);
    expect(valuesOf(fitted.photo)).toEqual(
      regionValues(coordinates, 2, 0, 6, 6),
    );
    expect(fitted.enlargement).toEqual({
      source: { left: 0, top: 0, width: 6, height: 6 },
      width: 12,
      height: 12,
    });
    expect(mats.othersAlive(fitted.photo)).toBe(0);
  });

  it("resizes here when one axis shrinks, even if the target holds more pixels", async () => {
    // 8 × 8 to 16 × 6 at 0.375 rows per column: twice across but 0.75 down, 96 pixels from 64.
    const target = {
      width: 16,
      height: 6,
      offsetX: 0,
      offsetY: 0,
      rowsPerColumn: 0.375,
    };
    const fitted = await fitForPage(makeImage(cv, 8, 8, 4, blocks), target, []);
    expect(fitted.enlargement).toBeNull();
    expect([fitted.photo.cols, fitted.photo.rows]).toEqual([16, 6]);
    expect(mats.othersAlive(fitted.photo)).toBe(0);
  });
});
