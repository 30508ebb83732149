import { describe, expect, it } from "vitest";
import {
  clampImageDrag,
  coverFit,
  dragLimits,
  matWidthMm,
  NO_OFFSETS,
  placeImage,
  viewportReport,
  type Placement,
  type WindowInputs,
} from "./photoPlacement";

const BOARD = { name: "Cream", color: "#f5f5dc" };

function expectClose(actual: object, expected: object) {
  for (const [key, value] of Object.entries(expected)) {
    expect((actual as Record<string, number>)[key], key).toBeCloseTo(value, 5);
  }
}

describe("matWidthMm", () => {
  it.each([
    ["a board and 1 in", BOARD, 1, 25.4],
    ["no board", null, 1, 0],
    ["a width of 0", BOARD, 0, 0],
    ["a negative width", BOARD, -1, 0],
    ["no width", BOARD, null, 0],
    ["a width that is not a number", BOARD, Number.NaN, 0],
  ])("%s", (_name, board, width, expected) => {
    expect(matWidthMm(board, width)).toBe(expected);
  });
});

describe("coverFit", () => {
  it.each([
    // Aspect 2 > 1: the height fills, the width overhangs by 50 on each side.
    [
      "wide image",
      { width: 200, height: 100 },
      { x: 10, y: 20, width: 100, height: 100 },
      { x: -40, y: 20, width: 200, height: 100, scale: 1 },
    ],
    [
      "tall image",
      { width: 100, height: 200 },
      { x: 0, y: 0, width: 100, height: 100 },
      { x: 0, y: -50, width: 100, height: 200, scale: 1 },
    ],
    [
      "equal aspects fill the width",
      { width: 400, height: 200 },
      { x: 5, y: 5, width: 100, height: 50 },
      { x: 5, y: 5, width: 100, height: 50, scale: 0.25 },
    ],
  ])("%s", (_name, image, window, expected) => {
    const fit = coverFit(image, window);
    expectClose(
      { ...fit.imagePosition, ...fit.imageSize, scale: fit.imageScale },
      expected,
    );
  });
});

const editing = (overrides: Partial<WindowInputs>): WindowInputs => ({
  stage: { width: 768.096, height: 960.12 },
  pxPerMm: 3.78,
  isPreview: false,
  previewFrameMm: { width: 203.2, height: 254 },
  photoMm: { width: 127, height: 177.8 },
  matMm: 0,
  ...overrides,
});

describe("placeImage and the viewport report", () => {
  it.each([
    // 800 × 1000 has the frame's aspect 0.8: it fills the stage exactly, scale 768.096 / 800.
    [
      "8×10 without a mat at 100%",
      editing({}),
      { width: 800, height: 1000 },
      { x: 0, y: 0, width: 768.096, height: 960.12 },
      { innerX_mm: 0, innerY_mm: 0, innerWidth_mm: 203.2, innerHeight_mm: 254 },
      0.96012,
    ],
    // m = 25.4 × 5.67 = 144.018; window 864.108 × 1152.144; a 4:3 image fills the height
    // (1152.144 / 1200 = 0.96012) and overhangs (1536.192 − 864.108) / 2 = 336.042 each side.
    [
      "8×10 with a 1 in mat at 150%",
      editing({
        stage: { width: 1152.144, height: 1440.18 },
        pxPerMm: 5.67,
        matMm: 25.4,
      }),
      { width: 1600, height: 1200 },
      { x: -192.024, y: 144.018, width: 1536.192, height: 1152.144 },
      {
        innerX_mm: 25.4,
        innerY_mm: 25.4,
        innerWidth_mm: 152.4,
        innerHeight_mm: 203.2,
      },
      0.96012,
    ],
    // 4×6 at 3.78: 384.048 × 576.072; a 2 in mat is 192.024 px, leaving 0 × 192.024;
    // a square image fills the height and is centred on the empty width: 192.024 − 96.012.
    [
      "4×6 with a 2 in mat",
      editing({ stage: { width: 384.048, height: 576.072 }, matMm: 50.8 }),
      { width: 1000, height: 1000 },
      { x: 96.012, y: 192.024, width: 192.024, height: 192.024 },
      {
        innerX_mm: 50.8,
        innerY_mm: 50.8,
        innerWidth_mm: 0,
        innerHeight_mm: 50.8,
      },
      0.192024,
    ],
    // 3×5 at 3.78: 288.036 × 480.06; the 2 in mat would leave −96.012 px across: reported as 0;
    // the square image fills the 96.012 px height, centred at 192.024 − 48.006.
    [
      "3×5 with a 2 in mat",
      editing({ stage: { width: 288.036, height: 480.06 }, matMm: 50.8 }),
      { width: 1000, height: 1000 },
      { x: 144.018, y: 192.024, width: 96.012, height: 96.012 },
      {
        innerX_mm: 50.8,
        innerY_mm: 50.8,
        innerWidth_mm: 0,
        innerHeight_mm: 25.4,
      },
      0.096012,
    ],
  ])("%s", (_name, inputs, image, photo, report, scale) => {
    const placement = placeImage(image, inputs, NO_OFFSETS);
    expectClose({ ...placement.imagePosition, ...placement.imageSize }, photo);
    const viewport = viewportReport(placement, inputs.pxPerMm);
    expectClose(viewport, { ...report, offsetX_mm: 0, offsetY_mm: 0 });
    expect(viewport.imageScale).toBeCloseTo(scale, 6);
  });

  const preview = editing({
    stage: { width: 816.102, height: 1056.132 },
    isPreview: true,
    previewFrameMm: { width: 215.9, height: 279.4 },
    photoMm: { width: 152.4, height: 203.2 },
  });

  it("centres the print size on the paper and shifts it by the offsets where it still covers", () => {
    // 152.4 × 203.2 mm → 576.072 × 768.096 px at ((816.102 − 576.072) / 2, (1056.132 −
    // 768.096) / 2) = (120.015, 144.018). A 3:2 picture fills the height and overhangs 288.036
    // px on each side: 10 mm move it 37.8 px right; it fits the height exactly, so −5 mm are
    // put back.
    const placement = placeImage({ width: 2400, height: 1600 }, preview, {
      x: 10,
      y: -5,
    });
    expectClose(placement.photoWindow, {
      x: 120.015,
      y: 144.018,
      width: 576.072,
      height: 768.096,
    });
    expectClose(placement.imagePosition, { x: -130.221, y: 144.018 });
  });

  it("puts offsets beyond the overhang back to the window's edge", () => {
    const placement = placeImage({ width: 2400, height: 1600 }, preview, {
      x: -500,
      y: 0,
    });
    // The photo's right edge on the window's: 120.015 + 576.072 − 1152.144.
    expectClose(placement.imagePosition, { x: -456.057, y: 144.018 });
  });

  it("uses the paper's sides for a missing print size and the stage when they are 0", () => {
    const paperSized = placeImage(
      { width: 1200, height: 1600 },
      { ...preview, photoMm: { width: 0, height: 0 } },
      NO_OFFSETS,
    );
    expectClose(paperSized.photoWindow, {
      x: 0,
      y: 0,
      width: 816.102,
      height: 1056.132,
    });
    const nothing = placeImage(
      { width: 1200, height: 1600 },
      {
        ...preview,
        photoMm: { width: 0, height: 0 },
        previewFrameMm: { width: 0, height: 0 },
      },
      NO_OFFSETS,
    );
    expect(nothing.photoWindow).toEqual({
      x: 0,
      y: 0,
      width: 816.102,
      height: 1056.132,
    });
  });

  it("reports the photo's centre against the window's in millimetres", () => {
    // Window centre (226.8, 226.8); photo centre (264.6, 189): +37.8 and −37.8 px = ±10 mm.
    const moved: Placement = {
      photoWindow: { x: 37.8, y: 37.8, width: 378, height: 378 },
      imagePosition: { x: 75.6, y: 0 },
      imageSize: { width: 378, height: 378 },
      imageScale: 0.5,
    };
    expectClose(viewportReport(moved, 3.78), {
      innerX_mm: 10,
      innerWidth_mm: 100,
      offsetX_mm: 10,
      offsetY_mm: -10,
      imageScale: 0.5,
    });
  });
});

describe("dragging the photo", () => {
  const stage = { width: 100, height: 200 };
  const photoWindow = { x: 20, y: 30, width: 60, height: 140 };
  it.each([
    ["preview with a kept report", true, true, 0, photoWindow],
    ["a mat", false, false, 10, { x: 10, y: 10, width: 80, height: 180 }],
    ["no mat", false, false, 0, { x: 0, y: 0, width: 100, height: 200 }],
    [
      "preview without a kept report",
      true,
      false,
      0,
      { x: 0, y: 0, width: 100, height: 200 },
    ],
  ])(
    "limits with %s",
    (_name, isPreview, hasSavedViewport, matPx, expected) => {
      expect(
        dragLimits({ stage, photoWindow, isPreview, hasSavedViewport, matPx }),
      ).toEqual(expected);
    },
  );

  const limits = { x: 0, y: 0, width: 100, height: 100 };
  it.each([
    // A 200 wide photo may start anywhere from −100 to 0; 100 high fits exactly: centred.
    [
      "beyond the left edge",
      { x: 50, y: 30 },
      { width: 200, height: 100 },
      { x: 0, y: 0 },
    ],
    [
      "beyond the right edge",
      { x: -150, y: 0 },
      { width: 200, height: 100 },
      { x: -100, y: 0 },
    ],
    [
      "inside the limits",
      { x: -30, y: -10 },
      { width: 200, height: 100 },
      { x: -30, y: 0 },
    ],
    [
      "smaller than the limits",
      { x: 5, y: 7 },
      { width: 80, height: 80 },
      { x: 10, y: 10 },
    ],
    [
      "the limits' own aspect",
      { x: 20, y: -20 },
      { width: 100, height: 100 },
      { x: 0, y: 0 },
    ],
  ])("snaps back from %s", (_name, position, size, expected) => {
    expect(clampImageDrag(position, size, limits)).toEqual(expected);
  });
});
