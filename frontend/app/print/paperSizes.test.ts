import { describe, expect, it } from "vitest";
import { PAPER_SIZES, findPaperSize, orientSides } from "./paperSizes";

describe("findPaperSize", () => {
  it.each(PAPER_SIZES.map((size) => [size.name, size] as const))(
    "recognises %s in both orientations",
    (_, size) => {
      expect(findPaperSize(size.width_mm, size.height_mm)).toBe(size);
      expect(findPaperSize(size.height_mm, size.width_mm)).toBe(size);
    },
  );

  it.each([
    [300, 200],
    [215.9, 279.5],
    [0, 279.4],
  ])("finds no row for %s × %s", (width, height) => {
    expect(findPaperSize(width, height)).toBeUndefined();
  });
});

describe("orientSides", () => {
  it.each([
    [101.6, 152.4, "Portrait", 101.6, 152.4],
    [152.4, 101.6, "Portrait", 101.6, 152.4],
    [101.6, 152.4, "Landscape", 152.4, 101.6],
    [152.4, 101.6, "Landscape", 152.4, 101.6],
  ] as const)(
    "%s × %s in %s is %s × %s",
    (a, b, orientation, width, height) => {
      expect(orientSides(a, b, orientation)).toEqual({
        paper_width_mm: width,
        paper_height_mm: height,
      });
    },
  );
});
