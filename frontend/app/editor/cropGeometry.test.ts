import { describe, expect, it } from "vitest";
import {
  cropCutOf,
  cutSourceMap,
  isPlainCut,
  type CropCut,
} from "../print/cropCut";
import {
  cropRectFromSelection,
  makeInitialSelection,
  pictureScale,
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

// Where a picture point appears in the dialog: laid out, then CSS `scale(s) rotate(r)` about
// the middle of the layout box (a positive angle clockwise on screen).
function shownAt(
  point: { x: number; y: number },
  layout: PictureLayout,
  rotate: number,
  scale: number,
) {
  const { kx, ky } = pictureScale(layout);
  const dx = point.x / kx - layout.width / 2;
  const dy = point.y / ky - layout.height / 2;
  const radians = (rotate * Math.PI) / 180;
  const [cos, sin] = [Math.cos(radians), Math.sin(radians)];
  return {
    x: layout.width / 2 + scale * (cos * dx - sin * dy),
    y: layout.height / 2 + scale * (sin * dx + cos * dy),
  };
}

// The picture point that the cut puts at a point of the result (continuous coordinates).
function cutSource(cut: CropCut, u: number, v: number) {
  const [m0, m1, m2, m3, m4, m5] = cutSourceMap(cut);
  const [i, j] = [u - 0.5, v - 0.5];
  return { x: m0 * i + m1 * j + m2 + 0.5, y: m3 * i + m4 * j + m5 + 0.5 };
}

describe("the crop's cut of what the selection covers", () => {
  // Every case on the wide picture (7.5 picture pixels to a laid-out pixel) unless another is
  // named; selections off the middle, so that a turn about the wrong centre shows.
  it.each([
    [
      "unscaled and unturned",
      WIDE,
      { x: 20, y: 40, width: 200, height: 120 },
      0,
      1,
    ],
    ["scaled up", WIDE, { x: 10, y: 20, width: 120, height: 80 }, 0, 2],
    [
      "scaled down, reaching past the picture",
      WIDE,
      { x: 0, y: 0, width: 300, height: 200 },
      0,
      0.5,
    ],
    ["a quarter turn", WIDE, { x: 30, y: 10, width: 100, height: 200 }, 90, 1],
    [
      "a quarter turn back",
      WIDE,
      { x: 250, y: 60, width: 120, height: 90 },
      -90,
      1,
    ],
    ["a half turn", WIDE, { x: 0, y: 0, width: 100, height: 60 }, 180, 1],
    [
      "an oblique turn, scaled",
      WIDE,
      { x: 150, y: 100, width: 90, height: 70 },
      30,
      1.5,
    ],
    [
      "a tall picture turned and shrunk",
      TALL,
      { x: 100, y: 900, width: 800, height: 400 },
      -45,
      0.8,
    ],
  ])("%s", (_case, layout, selection, rotate, scale) => {
    const rect = cropRectFromSelection(selection, layout, rotate, scale);
    const cut = cropCutOf(rect, layout.naturalWidth, layout.naturalHeight);
    const { kx, ky } = pictureScale(layout);
    // The result is the selection at the picture's own resolution: its shape, shrunk by the scale.
    expect(cut.width).toBeCloseTo((selection.width * kx) / scale, -0.5);
    expect(cut.height).toBeCloseTo((selection.height * ky) / scale, -0.5);
    for (const [fu, fv] of [
      [0, 0],
      [1, 0],
      [0, 1],
      [1, 1],
      [0.5, 0.5],
      [0.25, 0.75],
    ]) {
      const shown = shownAt(
        cutSource(cut, fu * cut.width, fv * cut.height),
        layout,
        rotate,
        scale,
      );
      expect(shown.x).toBeCloseTo(selection.x + fu * selection.width, 0);
      expect(shown.y).toBeCloseTo(selection.y + fv * selection.height, 0);
    }
  });

  it("keeps the plain fractions of an unscaled, unturned selection", () => {
    const rect = cropRectFromSelection(
      { x: 20, y: 40, width: 200, height: 120 },
      WIDE,
      0,
    );
    expectRegion(rect, { x: 0.05, y: 0.15, width: 0.5, height: 0.45 });
    expect(isPlainCut(rect)).toBe(true);
  });

  it.each([
    ["a turned one", { x: 20, y: 40, width: 200, height: 120 }, 90, 1],
    [
      "one reaching past the picture",
      { x: 0, y: 0, width: 300, height: 200 },
      0,
      0.5,
    ],
  ])(
    "cuts %s through the turn about its centre",
    (_case, selection, rotate, scale) => {
      expect(
        isPlainCut(cropRectFromSelection(selection, WIDE, rotate, scale)),
      ).toBe(false);
    },
  );

  // The result has the selection's shape, whatever the turn: a wide selection gives a wide
  // result (the canvas turns its frame by `rotated`), a tall one a tall result.
  it.each([
    [{ width: 600, height: 300 }, 90, true],
    [{ width: 600, height: 300 }, -90, true],
    [{ width: 300, height: 600 }, 90, false],
    [{ width: 300, height: 600 }, 0, false],
    [{ width: 600, height: 600 }, 90, false],
  ])(
    "a %o selection turned by %i° is wider than tall: %s",
    (size, rotate, rotated) => {
      const rect = cropRectFromSelection(
        { x: 100, y: 200, ...size },
        TALL,
        rotate,
      );
      expect(rect.rotated).toBe(rotated);
      const cut = cropCutOf(rect, TALL.naturalWidth, TALL.naturalHeight);
      expect([cut.width, cut.height]).toEqual([size.width, size.height]);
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
