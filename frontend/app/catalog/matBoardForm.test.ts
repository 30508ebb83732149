import { describe, expect, it } from "vitest";
import { addWidth, thicknessFromText } from "./matBoardForm";

describe("addWidth", () => {
  const widths = [0.5, 1];
  it.each<[string, number[] | null]>([
    ["0.75", [0.5, 0.75, 1]],
    ["0.25", [0.25, 0.5, 1]],
    ["2", [0.5, 1, 2]],
    ["0.5", null],
    ["1.0", null],
    ["0", null],
    ["-1", null],
    ["abc", null],
    ["", null],
    ["  ", null],
  ])("adding %j gives %j", (text, result) => {
    expect(addWidth(widths, text)).toEqual(result);
    expect(widths).toEqual([0.5, 1]);
  });
});

describe("thicknessFromText", () => {
  it.each([
    ["0.125", 0.125],
    ["2", 2],
    ["-0.5", -0.5],
    ["0", 0.06],
    ["", 0.06],
    ["abc", 0.06],
  ])("reads %j as %s", (text, inches) => {
    expect(thicknessFromText(text)).toBe(inches);
  });
});
