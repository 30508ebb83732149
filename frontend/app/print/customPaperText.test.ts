import { describe, expect, it } from "vitest";
import { readCustomSide, readMillimetres } from "./customPaperText";

describe("readCustomSide", () => {
  const value = (text: string, mm: number) => ({ kind: "value", text, mm });
  it.each([
    ["125", value("125", 125)],
    ["12.5", value("12.5", 12.5)],
    ["215.9", value("215.9", 215.9)],
    ["12.", value("12.", 12)],
    ["007", value("7", 7)],
    ["007.5", value("7.5", 7.5)],
    ["1", value("1", 1)],
    ["1000", value("1000", 1000)],
    ["1000.0", value("1000.0", 1000)],
    ["-30", value("30", 30)],
    ["1e3", value("13", 13)],
    ["", { kind: "empty" }],
    ["-.", { kind: "empty" }],
    ["0", { kind: "refused" }],
    ["000", { kind: "refused" }],
    ["0.5", { kind: "refused" }],
    ["12.55", { kind: "refused" }],
    ["1.2.3", { kind: "refused" }],
    ["1000.1", { kind: "refused" }],
    ["1001", { kind: "refused" }],
    ["99999999999999999999", { kind: "refused" }],
  ])("%j reads as %j", (text, expected) => {
    expect(readCustomSide(text)).toEqual(expected);
  });
});

describe("readMillimetres", () => {
  it.each([
    ["215.9", 215.9],
    ["300", 300],
    ["", 0],
    [" ", 0],
    ["abc", 0],
  ])("%j reads as %s", (text, expected) => {
    expect(readMillimetres(text)).toBe(expected);
  });
});
