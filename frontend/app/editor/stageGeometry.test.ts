import { describe, expect, it } from "vitest";
import {
  availableArea,
  computeStageSize,
  isShapeMismatch,
  type StageInputs,
} from "./stageGeometry";

const EIGHT_BY_TEN = { name: '8×10"', width_mm: 203.2, height_mm: 254 };
const PAPER = { name: "Print Preview", width_mm: 215.9, height_mm: 279.4 };

const inputs = (overrides: Partial<StageInputs>): StageInputs => ({
  frame: EIGHT_BY_TEN,
  zoom: "100%",
  isLandscapeMode: false,
  orientation: "Portrait",
  paperWidthMm: 215.9,
  paperHeightMm: 279.4,
  area: { width: 1000, height: 700 },
  ...overrides,
});

describe("computeStageSize", () => {
  // Each stage side is the shown millimetres times the scale: 203.2 × 3.78 = 768.096,
  // 254 × 3.78 = 960.12, 203.2 × 5.67 = 1152.144, 254 × 7.56 = 1920.24.
  it.each([
    ["no frame", { frame: null }, 800, 600, 3.78],
    ["8×10 at 100%", {}, 768.096, 960.12, 3.78],
    ["8×10 at 150%", { zoom: "150%" }, 1152.144, 1440.18, 5.67],
    ["8×10 at 200%", { zoom: "200%" }, 1536.192, 1920.24, 7.56],
    ["8×10 turned", { isLandscapeMode: true }, 960.12, 768.096, 3.78],
    [
      "a frame without sides takes 203.2 × 254",
      { frame: { name: "odd", width_mm: 0, height_mm: 0 } },
      768.096,
      960.12,
      3.78,
    ],
    // min(952 / 203.2, 652 / 254, 3.78) = 652 / 254 = 2.566929; 203.2 × 652 / 254 = 521.6.
    ["Fit in 1000 × 700", { zoom: "Fit" }, 521.6, 652, 2.566929],
    [
      "Fit in a large area caps at 100%",
      { zoom: "Fit", area: { width: 5000, height: 5000 } },
      768.096,
      960.12,
      3.78,
    ],
    // (40 − 48) / 203.2 is negative: the floor of 0.1 px/mm gives 20.32 × 25.4.
    [
      "Fit in an area smaller than the margin",
      { zoom: "Fit", area: { width: 40, height: 40 } },
      20.32,
      25.4,
      0.1,
    ],
    // Letter at 3.78: 215.9 → 816.102, 279.4 → 1056.132.
    [
      "Letter paper, Portrait",
      { frame: PAPER, isLandscapeMode: true },
      816.102,
      1056.132,
      3.78,
    ],
    [
      "Letter paper, Landscape",
      { frame: PAPER, orientation: "Landscape" as const },
      1056.132,
      816.102,
      3.78,
    ],
    [
      "Letter entered wide, Portrait",
      { frame: PAPER, paperWidthMm: 279.4, paperHeightMm: 215.9 },
      816.102,
      1056.132,
      3.78,
    ],
  ])("%s", (_name, overrides, width, height, pxPerMm) => {
    const layout = computeStageSize(inputs(overrides as Partial<StageInputs>));
    expect(layout.stageSize.width).toBeCloseTo(width, 5);
    expect(layout.stageSize.height).toBeCloseTo(height, 5);
    expect(layout.pxPerMm).toBeCloseTo(pxPerMm, 5);
  });
});

describe("availableArea", () => {
  const windowSize = { width: 1280, height: 800 };
  it("uses the measured content area", () => {
    expect(availableArea({ width: 900, height: 650 }, windowSize)).toEqual({
      width: 900,
      height: 650,
    });
  });
  it.each([null, { width: 0, height: 0 }])(
    "estimates from the window before the area is measured (%o)",
    (measured) => {
      // 1280 − 272 and 800 − 70.
      expect(availableArea(measured, windowSize)).toEqual({
        width: 1008,
        height: 730,
      });
    },
  );
});

describe("isShapeMismatch", () => {
  const tall = { width_mm: 203.2, height_mm: 254 };
  const wide = { width_mm: 254, height_mm: 203.2 };
  const square = { width_mm: 254, height_mm: 254 };
  it.each([
    ["wide photo, tall frame", { width: 1600, height: 1200 }, tall, true],
    ["tall photo, wide frame", { width: 1200, height: 1600 }, wide, true],
    ["tall photo, tall frame", { width: 1200, height: 1600 }, tall, false],
    ["wide photo, wide frame", { width: 1600, height: 1200 }, wide, false],
    ["square photo", { width: 1000, height: 1000 }, tall, false],
    ["square frame", { width: 1600, height: 1200 }, square, false],
  ])("%s", (_name, image, frame, expected) => {
    expect(isShapeMismatch(image, frame)).toBe(expected);
  });
});
