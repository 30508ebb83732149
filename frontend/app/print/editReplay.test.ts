// @vitest-environment node
import {
  afterAll,
  afterEach,
  beforeAll,
  describe,
  expect,
  it,
  vi,
} from "vitest";
import type { CV, Mat } from "../imaging/cv";
import * as banded from "../imaging/bandedOperations";
import {
  makeImage,
  realRuntime,
  RUNTIME_LOAD_MS,
  sat8,
  valuesOf,
} from "../imaging/testImages";
import type { CropRect, OperationState } from "../library/libraryPhoto";
import { withCropAppended } from "./cropHistory";
import { cropMatNormalized, replayEditOperations } from "./editReplay";
import { trackMats, type MatTracker } from "./matTracking";

vi.mock(import("../imaging/bandedOperations"), async (original) => {
  const real = await original();
  return { ...real, warpMatInBands: vi.fn(real.warpMatInBands) };
});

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

// Plain pictures as rows of RGBA pixels, to compute expected results without the runtime.
type Pixels = number[][][];
const WHITE = [255, 255, 255, 255];

function picture(width: number, height: number): Pixels {
  return Array.from({ length: height }, (_, y) =>
    Array.from({ length: width }, (_, x) => [x * 10, y * 20, 7, 200 + x]),
  );
}

function asMat(pixels: Pixels): Mat {
  return makeImage(
    cv,
    pixels[0].length,
    pixels.length,
    4,
    (x, y) => pixels[y][x],
  );
}

const flat = (pixels: Pixels) => pixels.flat(2);

function cut(
  pixels: Pixels,
  left: number,
  top: number,
  w: number,
  h: number,
): Pixels {
  return pixels.slice(top, top + h).map((row) => row.slice(left, left + w));
}

// A w × h picture whose pixel (u, v) is the source's pixel that `at` names, white where that
// lies outside the source.
function built(
  pixels: Pixels,
  w: number,
  h: number,
  at: (u: number, v: number) => [number, number],
): Pixels {
  return Array.from({ length: h }, (_, v) =>
    Array.from({ length: w }, (_, u) => {
      const [x, y] = at(u, v);
      return pixels[y]?.[x] ?? WHITE;
    }),
  );
}

// The 6 × 4 region at (1, 2) of an 8 × 8 picture after the picture is turned a quarter clockwise
// about the region's centre (4, 4): its top row is the picture's column 2 read upwards from row 6.
const quarterTurnedRegion = (pixels: Pixels) =>
  built(pixels, 6, 4, (u, v) => [v + 2, 6 - u]);

const adjust = (pixels: Pixels, f: (v: number) => number): Pixels =>
  pixels.map((row) => row.map(([r, g, b, a]) => [f(r), f(g), f(b), a]));

const rect = (changes: Partial<CropRect>): CropRect => ({
  x: 0,
  y: 0,
  width: 1,
  height: 1,
  rotate: 0,
  rotated: false,
  ...changes,
});

const state = (changes: Partial<OperationState>): OperationState => ({
  adjustments: { brightness: 0, contrast: 0, saturation: 0 },
  rotation: 0,
  autoEnhance: false,
  ...changes,
});

describe("cropMatNormalized", () => {
  it.each([
    [
      "a region inside",
      { x: 0.25, y: 0.5, width: 0.5, height: 0.25 },
      [2, 2, 4, 1],
    ],
    [
      "a region past the right edge, cut there",
      { x: 0.75, width: 0.5 },
      [6, 0, 2, 4],
    ],
    ["a region of zero width: one column", { x: 0.5, width: 0 }, [4, 0, 1, 4]],
    ["a region of zero height: one row", { y: 0.5, height: 0 }, [0, 2, 8, 1]],
    [
      "a left edge at the far side: the last column",
      { x: 1, width: 0.5 },
      [7, 0, 1, 4],
    ],
    [
      "fractions on half pixels, rounded up",
      { x: 0.0625, y: 0.125, width: 0.3125 },
      [1, 1, 3, 3],
    ],
    [
      "negative fractions, clamped",
      { x: -0.5, y: -1, width: 0.25 },
      [0, 0, 2, 4],
    ],
  ])("copies %s", async (_name, changes, [left, top, w, h]) => {
    const pixels = picture(8, 4);
    const image = asMat(pixels);
    const result = cropMatNormalized(image, rect(changes));
    expect([result.cols, result.rows]).toEqual([w, h]);
    expect(valuesOf(result)).toEqual(flat(cut(pixels, left, top, w, h)));
    expect(valuesOf(image)).toEqual(flat(pixels));
  });
});

describe("replayEditOperations", () => {
  const region = { x: 0.125, y: 0.25, width: 0.75, height: 0.5 }; // 6 × 4 of 8 × 8
  const regionOf = (pixels: Pixels) => cut(pixels, 1, 2, 6, 4);

  it.each([
    ["no turn", 0],
    ["a whole turn", 360],
    ["a whole turn back", -360],
    ["two whole turns", 720],
  ])("cuts without turning for %s", async (_name, rotate) => {
    const pixels = picture(8, 8);
    const result = await replayEditOperations(
      asMat(pixels),
      state({ cropRect: rect({ ...region, rotate }) }),
    );
    expect(valuesOf(result)).toEqual(flat(regionOf(pixels)));
  });

  it("turns the picture a quarter about the region's centre, then cuts the region", async () => {
    const pixels = picture(8, 8);
    const result = await replayEditOperations(
      asMat(pixels),
      state({ cropRect: rect({ ...region, rotate: 90 }) }),
    );
    expect([result.cols, result.rows]).toEqual([6, 4]);
    expect(valuesOf(result)).toEqual(flat(quarterTurnedRegion(pixels)));
  });

  it.each([
    [
      "past the left edge, unturned",
      rect({ x: -0.25, width: 0.5, height: 0.5 }),
      4,
      4,
      (u: number, v: number): [number, number] => [u - 2, v],
    ],
    [
      "past the bottom edge, turned a half",
      rect({ x: 0.5, y: 0.75, width: 0.5, height: 0.5, rotate: 180 }),
      4,
      4,
      // The centre (6, 8) on the bottom edge: turned, the picture fills the lower half.
      (u: number, v: number): [number, number] => [7 - u, 9 - v],
    ],
  ])(
    "fills white where a rectangle reaches %s",
    async (_name, cropRect, w, h, at) => {
      const pixels = picture(8, 8);
      const result = await replayEditOperations(
        asMat(pixels),
        state({ cropRect }),
      );
      expect(valuesOf(result)).toEqual(flat(built(pixels, w, h, at)));
    },
  );

  it("does not read the rotated flag", async () => {
    const pixels = picture(8, 8);
    const result = await replayEditOperations(
      asMat(pixels),
      state({ cropRect: rect({ ...region, rotated: true }) }),
    );
    expect(valuesOf(result)).toEqual(flat(regionOf(pixels)));
  });

  it("adjusts after the cut, the white it brought in included", async () => {
    const pixels = picture(8, 8);
    const result = await replayEditOperations(
      asMat(pixels),
      state({
        cropRect: rect({ x: -0.25, width: 0.5, height: 0.5 }),
        adjustments: { brightness: 0, contrast: -50, saturation: 0 },
      }),
    );
    const cut = built(pixels, 4, 4, (u, v) => [u - 2, v]);
    const expected = adjust(cut, (v) => sat8(v * 0.5));
    expect(valuesOf(result)).toEqual(flat(expected));
  });

  it("adjusts a photo without a crop, leaving alpha alone", async () => {
    const pixels = picture(5, 3);
    const result = await replayEditOperations(
      asMat(pixels),
      state({ adjustments: { brightness: 20, contrast: 0, saturation: 0 } }),
    );
    expect(valuesOf(result)).toEqual(
      flat(adjust(pixels, (v) => Math.min(255, v + 51))),
    );
  });

  it("replays every crop of the history, each on the one before's result", async () => {
    const pixels = picture(8, 8);
    const first = rect({ ...region, rotate: 90 });
    const second = rect({ x: 0.5, y: 0.25, width: 0.5, height: 0.75 }); // 3 × 3 at (3, 1)
    const edits = withCropAppended(withCropAppended(state({}), first), second);
    expect(edits.cropRect).toBe(second);
    const result = await replayEditOperations(asMat(pixels), edits);
    expect(valuesOf(result)).toEqual(
      flat(cut(quarterTurnedRegion(pixels), 3, 1, 3, 3)),
    );
  });

  it("replays the rectangle alone when the history does not end in it", async () => {
    const pixels = picture(8, 8);
    const stale = state({
      cropSteps: [rect({ x: 0.5 })],
      cropRect: rect(region),
    });
    const result = await replayEditOperations(asMat(pixels), stale);
    expect(valuesOf(result)).toEqual(flat(regionOf(pixels)));
  });

  it.each([
    ["no operation state", undefined],
    ["no edits", state({})],
    [
      "a crop of the whole photo and neutral adjustments",
      state({ cropRect: rect({}) }),
    ],
  ])("hands back the image itself for %s", async (_name, edits) => {
    const image = asMat(picture(4, 4));
    expect(await replayEditOperations(image, edits)).toBe(image);
    expect(image.isDeleted()).toBe(false);
  });

  it("keeps only the result alive: every image replaced is deleted", async () => {
    const image = asMat(picture(8, 8));
    const result = await replayEditOperations(
      image,
      state({
        cropRect: rect({ ...region, rotate: 45 }),
        adjustments: { brightness: 5, contrast: 5, saturation: 5 },
      }),
    );
    expect(image.isDeleted()).toBe(true);
    expect(result.isDeleted()).toBe(false);
    expect(mats.othersAlive(result)).toBe(0);
  });

  it("deletes what it holds when a step fails", async () => {
    vi.mocked(banded.warpMatInBands).mockRejectedValueOnce(
      new Error("warpAffine failed"),
    );
    const image = asMat(picture(8, 8));
    await expect(
      replayEditOperations(
        image,
        state({ cropRect: rect({ ...region, rotate: 30 }) }),
      ),
    ).rejects.toThrow("warpAffine failed");
    expect(mats.othersAlive()).toBe(0);
  });
});
