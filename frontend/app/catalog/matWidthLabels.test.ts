import { describe, expect, it } from "vitest";
import { DEFAULT_MAT_WIDTHS } from "./catalogOptions";
import { formatInchFraction } from "./matWidthLabels";

describe("formatInchFraction", () => {
  it.each([
    [0.375, "3/8"],
    [1, "1"],
    [2, "2"],
    [0, "0"],
    [1.25, "1 1/4"],
    [2.875, "2 7/8"],
    [0.625, "5/8"],
    [0.1249, "1/8"],
    [0.12, "0.120"],
    [0.3, "0.300"],
    [1.1, "1.100"],
  ])("labels %s inches %j", (inches, label) => {
    expect(formatInchFraction(inches)).toBe(label);
  });

  it("labels the default widths as framers write them", () => {
    expect(DEFAULT_MAT_WIDTHS.map(formatInchFraction)).toEqual([
      "3/8",
      "1/2",
      "3/4",
      "1",
      "1 1/4",
      "1 1/2",
      "2",
    ]);
  });
});
