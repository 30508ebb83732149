import { describe, expect, it } from "vitest";
import {
  DEFAULT_FRAME_SIZES,
  type FrameSizeOption,
} from "../catalog/catalogOptions";
import {
  CROP_SIZE_PRESETS,
  freeChoice,
  initialChoice,
  sizeChoice,
  squareChoice,
  swapPresetKey,
  toggleOrientation,
  type AspectChoice,
} from "./cropPresets";

const frameNamed = (name: string) =>
  DEFAULT_FRAME_SIZES.find((f) => f.name === name)!;

const customFrame = (
  name: string,
  width_inches: number,
  height_inches: number,
): FrameSizeOption => ({
  name,
  width_inches,
  height_inches,
  width_mm: width_inches * 25.4,
  height_mm: height_inches * 25.4,
  description: "",
});

const LETTER_PREVIEW = customFrame("Print Preview", 215.9 / 25.4, 279.4 / 25.4);

// Aspects are compared to nine places; a free choice has none.
function expectChoice(actual: AspectChoice, expected: AspectChoice) {
  if (expected.aspect === undefined) expect(actual.aspect).toBeUndefined();
  else expect(actual.aspect).toBeCloseTo(expected.aspect, 9);
  expect(actual.presetKey).toBe(expected.presetKey);
  expect(actual.isLandscape).toBe(expected.isLandscape);
}

describe("the frame rule", () => {
  it.each([
    ['4×6"', false, 4 / 6, "4x6"],
    ['4×6"', true, 6 / 4, "6x4"],
    ['5×7"', false, 5 / 7, "5x7"],
    ['5×7"', true, 7 / 5, "7x5"],
    ['8×10"', false, 0.8, "8x10"],
    ['8×10"', true, 1.25, "10x8"],
    ['8.5×11"', false, 0.772727, "8.5x11"],
    ['8.5×11"', true, 1.294117, "11x8.5"],
    ['11×14"', false, 11 / 14, "11x14"],
    ['11×14"', true, 14 / 11, "14x11"],
    ['16×20"', false, 0.8, "16x20"],
    ['16×20"', true, 1.25, "20x16"],
  ])(
    "the built-in %s frame, landscape %s: aspect %d, preset %s",
    (name, isLandscape, aspect, key) => {
      const choice = initialChoice(frameNamed(name), isLandscape);
      expect(choice.aspect).toBeCloseTo(aspect, 5);
      expect(choice).toMatchObject({ presetKey: key, isLandscape });
    },
  );

  it.each([
    ["a custom 4 × 5 in frame", customFrame("4×5", 4, 5), false, 0.8, "custom"],
    [
      "a custom frame named 14×16",
      customFrame("14×16", 14, 16),
      false,
      14 / 16,
      "4x6",
    ],
    [
      "the same frame turned",
      customFrame("14×16", 14, 16),
      true,
      16 / 14,
      "6x4",
    ],
    [
      "the print preview on Letter paper",
      LETTER_PREVIEW,
      false,
      215.9 / 279.4,
      "custom",
    ],
    ["the print preview turned", LETTER_PREVIEW, true, 279.4 / 215.9, "custom"],
  ])("%s", (_case, frame, isLandscape, aspect, key) => {
    const choice = initialChoice(frame, isLandscape);
    expect(choice.aspect).toBeCloseTo(aspect, 9);
    expect(choice.presetKey).toBe(key);
  });

  it.each([
    ["no frame", null],
    ["a frame without sides", customFrame("8×10", 0, 0)],
  ])("leaves the selection free with %s", (_case, frame) => {
    expect(initialChoice(frame, false).aspect).toBeUndefined();
  });

  it("keys a frame without sides by its name", () => {
    expect(initialChoice(customFrame("8×10", 0, 0), true).presetKey).toBe(
      "10x8",
    );
  });
});

describe("swapPresetKey", () => {
  it.each(CROP_SIZE_PRESETS.map((row) => [row.portrait, row.landscape]))(
    "pairs %s with %s both ways",
    (portrait, landscape) => {
      expect(swapPresetKey(portrait)).toBe(landscape);
      expect(swapPresetKey(landscape)).toBe(portrait);
    },
  );

  it.each(["free", "1:1", "custom"])("keeps %s", (key) => {
    expect(swapPresetKey(key)).toBe(key);
  });
});

describe("the preset buttons", () => {
  it.each([
    [
      "Free",
      freeChoice(),
      { aspect: undefined, presetKey: "free", isLandscape: false },
    ],
    [
      "1:1",
      squareChoice(),
      { aspect: 1, presetKey: "1:1", isLandscape: false },
    ],
    [
      "5x7 in portrait",
      sizeChoice(CROP_SIZE_PRESETS[1], false),
      { aspect: 5 / 7, presetKey: "5x7", isLandscape: false },
    ],
    [
      "5x7 in landscape",
      sizeChoice(CROP_SIZE_PRESETS[1], true),
      { aspect: 7 / 5, presetKey: "7x5", isLandscape: true },
    ],
  ])("%s", (_case, choice, expected) => {
    expect(choice).toEqual(expected);
  });
});

describe("toggleOrientation", () => {
  const EIGHT_BY_TEN = frameNamed('8×10"');

  it.each([
    [
      "5x7 with an 8 × 10 in frame",
      sizeChoice(CROP_SIZE_PRESETS[1], false),
      EIGHT_BY_TEN,
      { aspect: 1.25, presetKey: "10x8", isLandscape: true },
    ],
    [
      "the frame's landscape choice back",
      initialChoice(EIGHT_BY_TEN, true),
      EIGHT_BY_TEN,
      { aspect: 0.8, presetKey: "8x10", isLandscape: false },
    ],
    [
      "Free with an 8 × 10 in frame",
      freeChoice(),
      EIGHT_BY_TEN,
      { aspect: 1.25, presetKey: "10x8", isLandscape: true },
    ],
    [
      "5x7 without a frame",
      sizeChoice(CROP_SIZE_PRESETS[1], false),
      null,
      { aspect: 7 / 5, presetKey: "7x5", isLandscape: true },
    ],
    [
      "Free without a frame",
      freeChoice(),
      null,
      { aspect: undefined, presetKey: "free", isLandscape: true },
    ],
    [
      "1:1 without a frame",
      squareChoice(),
      null,
      { aspect: 1, presetKey: "1:1", isLandscape: true },
    ],
    [
      "custom in the print preview",
      initialChoice(LETTER_PREVIEW, false),
      LETTER_PREVIEW,
      { aspect: 279.4 / 215.9, presetKey: "custom", isLandscape: true },
    ],
  ])("%s", (_case, choice, frame, expected) => {
    expectChoice(toggleOrientation(choice, frame), expected);
  });
});
