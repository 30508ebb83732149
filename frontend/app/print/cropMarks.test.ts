// @vitest-environment node
import { describe, expect, it } from "vitest";
import { cropMarkBars, cropMarkFrame, drawCropMarks } from "./cropMarks";
import { computePrintTarget, pageSizeOf } from "./printTarget";
import { DEFAULT_PRINT_SETTINGS } from "./printSettings";

const LETTER_PAGE = { width: 2550, height: 3300 };
const targetOf = (photo_width_mm: number, photo_height_mm: number) =>
  computePrintTarget({
    ...DEFAULT_PRINT_SETTINGS,
    photo_width_mm,
    photo_height_mm,
  });
const EIGHT_BY_TEN = { width_mm: 203.2, height_mm: 254 };

describe("cropMarkFrame", () => {
  it.each([
    [
      "an 8 × 10 frame with a 1-inch mat",
      [152.4, 203.2],
      EIGHT_BY_TEN,
      { width: 2400, height: 3000 },
    ],
    ["the same frame without a mat", [203.2, 254], EIGHT_BY_TEN, null],
    [
      "a photo within the size tolerance of the frame",
      [203.25, 253.95],
      EIGHT_BY_TEN,
      null,
    ],
    [
      "a photo just outside the tolerance",
      [203.2, 253.8],
      EIGHT_BY_TEN,
      { width: 2400, height: 3000 },
    ],
    [
      "a landscape photo the size of the turned frame",
      [254, 203.2],
      EIGHT_BY_TEN,
      null,
    ],
    [
      "a landscape photo in a portrait frame: the frame turns",
      [203.2, 152.4],
      EIGHT_BY_TEN,
      { width: 3000, height: 2400 },
    ],
    [
      "a turned frame wider than the page but not as tall",
      [254, 101.6],
      { width_mm: 203.2, height_mm: 279.4 },
      { width: 3300, height: 2400 },
    ],
    [
      "a frame as large as the page both ways",
      [101.6, 152.4],
      { width_mm: 215.9, height_mm: 279.4 },
      null,
    ],
    [
      "a frame larger than the page both ways",
      [101.6, 152.4],
      { width_mm: 406.4, height_mm: 508 },
      null,
    ],
    ["no frame", [101.6, 152.4], null, null],
    [
      "a frame side of 0",
      [101.6, 152.4],
      { width_mm: 0, height_mm: 254 },
      null,
    ],
  ])("%s", (_name, [pw, ph], frame, expected) => {
    expect(cropMarkFrame(targetOf(pw, ph), frame, LETTER_PAGE)).toEqual(
      expected,
    );
  });

  it("measures the frame at each axis's own resolution", () => {
    const settings = {
      ...DEFAULT_PRINT_SETTINGS,
      photo_width_mm: 152.4,
      photo_height_mm: 203.2,
      printer_dpi_x: 600,
      printer_dpi_y: 300,
    };
    const target = computePrintTarget(settings);
    expect(
      cropMarkFrame(target, EIGHT_BY_TEN, pageSizeOf(settings, target)),
    ).toEqual({
      width: 4800,
      height: 3000,
    });
  });
});

describe("crop marks", () => {
  it("puts an L of 4-pixel bars outside each corner of the frame", () => {
    // The 8 × 10 frame on Letter at 300 dpi: its top-left corner is at (75, 150).
    expect(cropMarkBars(2400, 3000, 2550, 3300)).toEqual([
      [71, 146, 4, 19],
      [75, 146, 15, 4],
      [2475, 146, 4, 19],
      [2460, 146, 15, 4],
      [71, 3135, 4, 19],
      [75, 3150, 15, 4],
      [2475, 3135, 4, 19],
      [2460, 3150, 15, 4],
    ]);
  });

  it("keeps half pixels of an odd difference", () => {
    expect(cropMarkBars(100, 50, 201, 81)[0]).toEqual([46.5, 11.5, 4, 19]);
  });

  it("fills the bars in red", () => {
    const filled: unknown[] = [];
    const context = {
      fillStyle: "",
      fillRect(...bar: number[]) {
        filled.push([this.fillStyle, ...bar]);
      },
    };
    drawCropMarks(context, 2400, 3000, 2550, 3300);
    expect(filled).toHaveLength(8);
    expect(filled[0]).toEqual(["#ff0000", 71, 146, 4, 19]);
    expect(filled.every((call) => (call as string[])[0] === "#ff0000")).toBe(
      true,
    );
  });
});
