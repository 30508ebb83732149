import { describe, expect, it } from "vitest";
import {
  cropRectFromSelection,
  makeInitialSelection,
  previewPlan,
  toPixelSelection,
  type PictureLayout,
  type Region,
} from "./cropGeometry";

// A 3000 × 2000 px picture laid out at 400 × 266.67 px.
const WIDE: PictureLayout = {
  naturalWidth: 3000,
  naturalHeight: 2000,
  width: 400,
  height: 800 / 3,
};
// A 1200 × 1800 px picture laid out at its own size.
const TALL: PictureLayout = {
  naturalWidth: 1200,
  naturalHeight: 1800,
  width: 1200,
  height: 1800,
};

function expectRegion(actual: Region, expected: Region) {
  for (const key of ["x", "y", "width", "height"] as const) {
    expect(actual[key]).toBeCloseTo(expected[key], 2);
  }
}

describe("makeInitialSelection", () => {
  it.each([
    [
      "free on the wide picture",
      undefined,
      WIDE,
      { x: 20, y: 13.33, width: 360, height: 240 },
    ],
    [
      "4x6 on the wide picture: the full height",
      4 / 6,
      WIDE,
      { x: 111.11, y: 0, width: 177.78, height: 266.67 },
    ],
    [
      "1:1 on the wide picture",
      1,
      WIDE,
      { x: 66.67, y: 0, width: 266.67, height: 266.67 },
    ],
    [
      "6x4 on the wide picture",
      6 / 4,
      WIDE,
      { x: 20, y: 13.33, width: 360, height: 240 },
    ],
    [
      "8x10 on the tall picture",
      0.8,
      TALL,
      { x: 60, y: 225, width: 1080, height: 1350 },
    ],
  ])("%s", (_case, aspect, layout, pixels) => {
    const selection = makeInitialSelection(aspect, layout.width, layout.height);
    expect(selection.unit).toBe("%");
    expectRegion(toPixelSelection(selection, layout), pixels);
  });

  it("is 90 % by 90 % at 5 %, 5 % when free", () => {
    expectRegion(makeInitialSelection(undefined, WIDE.width, WIDE.height), {
      x: 5,
      y: 5,
      width: 90,
      height: 90,
    });
  });
});

describe("cropRectFromSelection", () => {
  // kx = ky = 7.5 on the wide picture.
  it.each([
    [
      "a centred region",
      { x: 20, y: 40, width: 200, height: 120 },
      0,
      { x: 0.05, y: 0.15, width: 0.5, height: 0.45, rotated: true },
    ],
    [
      "the whole picture",
      { x: 0, y: 0, width: 400, height: 800 / 3 },
      0,
      { x: 0, y: 0, width: 1, height: 1, rotated: true },
    ],
    [
      "a region past the edges",
      { x: -4, y: 200, width: 440, height: 100 },
      0,
      { x: 0, y: 0.75, width: 1, height: 0.375, rotated: true },
    ],
  ])("%s", (_case, selection, rotate, expected) => {
    const rect = cropRectFromSelection(selection, WIDE, rotate);
    expect(rect.rotate).toBe(rotate);
    expect(rect.rotated).toBe(expected.rotated);
    expectRegion(rect, expected);
  });

  // A region of 600 × 900 picture pixels.
  it.each([
    [90, true],
    [-90, true],
    [0, false],
    [45, false],
    [180, false],
    [-180, false],
  ])(
    "a tall region turned by %i° is wider than tall: %s",
    (rotate, rotated) => {
      const rect = cropRectFromSelection(
        { x: 300, y: 450, width: 600, height: 900 },
        TALL,
        rotate,
      );
      expect(rect).toEqual({
        x: 0.25,
        y: 0.25,
        width: 0.5,
        height: 0.5,
        rotate,
        rotated,
      });
    },
  );

  it.each([0, 90, -90])(
    "a square region turned by %i° is not wider than tall",
    (rotate) => {
      const rect = cropRectFromSelection(
        { x: 0, y: 0, width: 600, height: 600 },
        TALL,
        rotate,
      );
      expect(rect.rotated).toBe(false);
    },
  );

  it("measures the region in picture pixels, not in laid-out ones", () => {
    // Laid out at half width and full height, a 100 × 100 box covers 200 × 100 picture pixels.
    const squeezed = {
      naturalWidth: 400,
      naturalHeight: 400,
      width: 200,
      height: 400,
    };
    expect(
      cropRectFromSelection(
        { x: 0, y: 0, width: 100, height: 100 },
        squeezed,
        0,
      ),
    ).toMatchObject({
      width: 0.5,
      height: 0.25,
      rotated: true,
    });
  });
});

describe("previewPlan", () => {
  it.each([
    ["no selection", null, 1, { width: 3000, height: 2000, source: null }],
    [
      "no selection at ratio 1.5",
      null,
      1.5,
      { width: 4500, height: 3000, source: null },
    ],
    [
      "no selection at ratio 1.25",
      null,
      1.25,
      { width: 3750, height: 2500, source: null },
    ],
  ])("%s", (_case, selection, ratio, expected) => {
    const plan = previewPlan(selection, WIDE, ratio);
    expect(plan).toEqual({ ...expected, source: null });
  });

  // Five picture pixels to each laid-out pixel.
  const FIVEFOLD = {
    naturalWidth: 2000,
    naturalHeight: 1600,
    width: 400,
    height: 320,
  };

  it.each([
    [
      "a 1000 × 800 px region at ratio 1.5",
      { x: 60, y: 30, width: 200, height: 160 },
      1.5,
      1500,
      1200,
      { x: 300, y: 150, width: 1000, height: 800 },
    ],
    [
      "the same region at ratio 1",
      { x: 60, y: 30, width: 200, height: 160 },
      1,
      1000,
      800,
      { x: 300, y: 150, width: 1000, height: 800 },
    ],
    [
      "fractional edges, rounded down",
      { x: 10.1, y: 0.3, width: 10.1, height: 20.3 },
      1.5,
      75,
      152,
      { x: 50, y: 1, width: 50, height: 101 },
    ],
  ])("%s", (_case, selection, ratio, width, height, source) => {
    expect(previewPlan(selection, FIVEFOLD, ratio)).toEqual({
      width,
      height,
      source,
    });
  });
});
