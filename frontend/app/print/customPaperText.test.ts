import { describe, expect, it } from "vitest";
import { readCustomSide, readMillimetres } from "./customPaperText";

describe("readCustomSide", () => {
  it.each([
    ["125", { kind: "value", mm: 125 }],
    ["12.5", { kind: "value", mm: 125 }],
    ["007", { kind: "value", mm: 7 }],
    ["1", { kind: "value", mm: 1 }],
    ["1000", { kind: "value", mm: 1000 }],
    ["-30", { kind: "value", mm: 30 }],
    ["1e3", { kind: "value", mm: 13 }],
    ["", { kind: "empty" }],
    ["-.", { kind: "empty" }],
    ["0", { kind: "refused" }],
    ["000", { kind: "refused" }],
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
