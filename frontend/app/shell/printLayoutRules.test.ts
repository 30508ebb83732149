import { describe, expect, it } from "vitest";
import {
  DEFAULT_FRAME_SIZE,
  DEFAULT_MAT_BOARD,
} from "../catalog/catalogOptions";
import type { PrintViewport } from "../editor/printViewport";
import { DEFAULT_PRINT_SETTINGS } from "../print/printSettings";
import {
  choosePrinterName,
  isNewViewport,
  paperFrame,
  photoSizeFollowingViewport,
  printCanvasKeyOf,
  printPanelPhotoSize,
} from "./printLayoutRules";
import { printer } from "./testing/homeStandIns";

const viewport = (change: Partial<PrintViewport> = {}): PrintViewport => ({
  innerX_mm: 25.4,
  innerY_mm: 25.4,
  innerWidth_mm: 152.4,
  innerHeight_mm: 203.2,
  imageScale: 0.5,
  offsetX_mm: 0,
  offsetY_mm: 0,
  ...change,
});

describe("choosePrinterName", () => {
  it.each([
    [
      "an installed stored printer stays over the default",
      "Office",
      ["Office", "Lab*"],
      "Office",
    ],
    [
      "a removed stored printer gives way to the default",
      "Gone",
      ["Office", "Lab*"],
      "Lab",
    ],
    ["a removed printer stays without a default", "Gone", ["Office"], "Gone"],
    [
      "nothing stored takes the first default",
      "",
      ["Office", "Lab*", "Den*"],
      "Lab",
    ],
    ["nothing stored and no default stays empty", "", ["Office"], ""],
    ["an empty answer keeps the name", "Office", [], "Office"],
  ])("%s", (_, current, names, expected) => {
    const printers = names.map((name) =>
      printer(name.replace("*", ""), name.endsWith("*")),
    );
    expect(choosePrinterName(current, printers)).toBe(expected);
  });
});

describe("isNewViewport", () => {
  it.each([
    ["nothing held", null, viewport(), true],
    [
      "a 0.05 mm change of the width",
      viewport(),
      viewport({ innerWidth_mm: 152.45 }),
      false,
    ],
    [
      "a 0.2 mm change of the height",
      viewport(),
      viewport({ innerHeight_mm: 203.4 }),
      true,
    ],
    [
      "a 0.2 mm move of the window",
      viewport(),
      viewport({ innerX_mm: 25.6 }),
      true,
    ],
    [
      "an offset against a missing one",
      viewport({ offsetX_mm: undefined }),
      viewport({ offsetX_mm: 0.2 }),
      true,
    ],
    [
      "a missing offset against 0",
      viewport({ offsetY_mm: undefined }),
      viewport({ offsetY_mm: 0 }),
      false,
    ],
    [
      "a scale change of 0.00005",
      viewport(),
      viewport({ imageScale: 0.50005 }),
      false,
    ],
    [
      "a scale change of 0.0002",
      viewport(),
      viewport({ imageScale: 0.5002 }),
      true,
    ],
  ])("%s", (_, held, next, expected) => {
    expect(isNewViewport(held, next)).toBe(expected);
  });
});

describe("photoSizeFollowingViewport", () => {
  const settings = {
    ...DEFAULT_PRINT_SETTINGS,
    photo_width_mm: 152.4,
    photo_height_mm: 203.2,
  };

  it("keeps the record for a report within 0.1 mm", () => {
    const next = viewport({ innerWidth_mm: 152.45, innerHeight_mm: 203.15 });
    expect(photoSizeFollowingViewport(settings, next)).toBe(settings);
  });

  it("takes both sides when one moved by more than 0.1 mm", () => {
    const next = viewport({ innerWidth_mm: 152.6, innerHeight_mm: 203.25 });
    expect(photoSizeFollowingViewport(settings, next)).toMatchObject({
      photo_width_mm: 152.6,
      photo_height_mm: 203.25,
    });
  });
});

describe("printPanelPhotoSize", () => {
  const frame = DEFAULT_FRAME_SIZE;
  it.each([
    [
      "the canvas's window wins",
      viewport(),
      DEFAULT_MAT_BOARD,
      2,
      [152.4, 203.2],
    ],
    [
      "an empty window falls back to the frame less the mat",
      viewport({ innerWidth_mm: 0 }),
      DEFAULT_MAT_BOARD,
      2,
      [101.6, 152.4],
    ],
    ["no report and a 2-inch mat", null, DEFAULT_MAT_BOARD, 2, [101.6, 152.4]],
    ["no board adds no mat", null, null, 2, [203.2, 254]],
    ["a mat of half a side leaves 1 mm", null, DEFAULT_MAT_BOARD, 4, [1, 50.8]],
    [
      "a mat beyond both sides leaves 1 mm each",
      null,
      DEFAULT_MAT_BOARD,
      6,
      [1, 1],
    ],
  ] as const)("%s", (_, report, board, width, [w, h]) => {
    const size = printPanelPhotoSize(report, frame, board, width);
    expect(size?.photo_width_mm).toBeCloseTo(w, 9);
    expect(size?.photo_height_mm).toBeCloseTo(h, 9);
  });

  it("turns the frame less the mat when the canvas shows the frame turned", () => {
    const size = printPanelPhotoSize(null, frame, DEFAULT_MAT_BOARD, 1, true);
    expect(size?.photo_width_mm).toBeCloseTo(203.2, 9);
    expect(size?.photo_height_mm).toBeCloseTo(152.4, 9);
  });

  it("gives nothing without a report or a frame", () => {
    expect(printPanelPhotoSize(null, null, null, 0)).toBeNull();
  });
});

describe("the paper as a frame", () => {
  it("is the print preview of the paper's size with its key", () => {
    const settings = {
      ...DEFAULT_PRINT_SETTINGS,
      paper_width_mm: 210,
      paper_height_mm: 297,
    };
    expect(paperFrame(settings)).toEqual({
      name: "Print Preview",
      width_inches: 210 / 25.4,
      height_inches: 297 / 25.4,
      width_mm: 210,
      height_mm: 297,
      description: "Print preview based on paper size",
    });
    expect(printCanvasKeyOf("p1", settings)).toBe("p1:210x297");
  });
});
