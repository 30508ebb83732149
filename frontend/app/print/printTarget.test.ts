// @vitest-environment node
import { describe, expect, it } from "vitest";
import { DEFAULT_PRINT_SETTINGS, type PrintSettings } from "./printSettings";
import {
  computePrintTarget,
  mmToPixels,
  PAGE_PIXEL_BUDGET,
  pageSizeOf,
  viewportOffsets,
} from "./printTarget";

const settings = (changes: Partial<PrintSettings>): PrintSettings => ({
  ...DEFAULT_PRINT_SETTINGS,
  ...changes,
});

// A 4 × 6 inch photo on Letter paper.
const FOUR_BY_SIX = { photo_width_mm: 101.6, photo_height_mm: 152.4 };

describe("computePrintTarget", () => {
  it.each([
    ["no printer resolution: the settings' dpi", {}, [1200, 1800, 300, 300]],
    [
      "dpi 0 and no printer resolution: 300",
      { dpi: 0 },
      [1200, 1800, 300, 300],
    ],
    [
      "the printer's resolution before the settings' dpi",
      { printer_dpi_x: 600, printer_dpi_y: 600, dpi: 150 },
      [2400, 3600, 600, 600],
    ],
    [
      "a non-square printer resolution",
      { printer_dpi_x: 600, printer_dpi_y: 300 },
      [2400, 1800, 600, 300],
    ],
    [
      "a printer resolution of 0 counts as unset",
      { printer_dpi_x: 0, printer_dpi_y: 0, dpi: 150 },
      [600, 900, 150, 150],
    ],
    [
      "a printer resolution above 600 dpi composes at 600",
      { printer_dpi_x: 1200, printer_dpi_y: 1200 },
      [2400, 3600, 600, 600],
    ],
    [
      "each axis capped on its own",
      { printer_dpi_x: 2400, printer_dpi_y: 300 },
      [2400, 1800, 600, 300],
    ],
    [
      "one axis from the printer, the other from the settings",
      { printer_dpi_x: 600, dpi: 200 },
      [2400, 1200, 600, 200],
    ],
  ])("%s", (_name, changes, [width, height, dpiX, dpiY]) => {
    expect(
      computePrintTarget(settings({ ...FOUR_BY_SIX, ...changes })),
    ).toEqual({
      targetWidthPx: width,
      targetHeightPx: height,
      dpiX,
      dpiY,
      targetWidthMm: 101.6,
      targetHeightMm: 152.4,
    });
  });

  it.each([
    ["a photo size of 0", { photo_width_mm: 0, photo_height_mm: 0 }],
    ["a negative photo size", { photo_width_mm: -5, photo_height_mm: -1 }],
  ])("takes the paper's size for %s", (_name, changes) => {
    const target = computePrintTarget(settings(changes));
    expect(target).toMatchObject({
      targetWidthMm: 215.9,
      targetHeightMm: 279.4,
      targetWidthPx: 2550,
      targetHeightPx: 3300,
    });
  });

  // Every paper of the list fits the budget at 600 dpi up to 16 x 20 inches; 20 x 30 inches
  // does not, in either orientation, and is composed at the highest resolution that fits.
  it.each([
    ["16 x 20 inches at 600 dpi", 406.4, 508, 600, 600, [600, 600]],
    ["20 x 30 inches at 600 dpi", 508, 762, 600, 600, [546, 546]],
    ["20 x 30 inches turned", 762, 508, 600, 600, [546, 546]],
    ["20 x 30 inches at 600 x 300 dpi", 508, 762, 600, 300, [600, 300]],
    ["a custom 1000 x 1000 mm at 1200 dpi", 1000, 1000, 1200, 1200, [339, 339]],
    [
      "a custom 1000 x 1000 mm at 600 x 300 dpi",
      1000,
      1000,
      600,
      300,
      [480, 240],
    ],
  ])(
    "keeps %s within the page budget",
    (_name, width, height, printerX, printerY, [dpiX, dpiY]) => {
      const paper = settings({
        paper_width_mm: width,
        paper_height_mm: height,
        photo_width_mm: width - 50,
        photo_height_mm: height - 50,
        printer_dpi_x: printerX,
        printer_dpi_y: printerY,
      });
      const target = computePrintTarget(paper);
      expect([target.dpiX, target.dpiY]).toEqual([dpiX, dpiY]);
      const page = pageSizeOf(paper, target);
      expect(page.width * page.height).toBeLessThanOrEqual(PAGE_PIXEL_BUDGET);
      // One more dot per inch on the axes that were lowered would not fit.
      if (dpiX < Math.min(printerX, 600)) {
        const finer = pageSizeOf(paper, {
          ...target,
          dpiX: dpiX + 1,
          dpiY: dpiY + (dpiY < Math.min(printerY, 600) ? 1 : 0),
        });
        expect(finer.width * finer.height).toBeGreaterThan(PAGE_PIXEL_BUDGET);
      }
      expect(target.targetWidthMm).toBe(width - 50);
      expect(target.targetWidthPx).toBe(mmToPixels(width - 50, dpiX));
    },
  );

  it("follows the paper's sides in landscape (the panel swaps them)", () => {
    const landscape = settings({
      orientation: "Landscape",
      paper_width_mm: 279.4,
      paper_height_mm: 215.9,
      photo_width_mm: 152.4,
      photo_height_mm: 101.6,
    });
    const target = computePrintTarget(landscape);
    expect([target.targetWidthPx, target.targetHeightPx]).toEqual([1800, 1200]);
    expect(pageSizeOf(landscape, target)).toEqual({
      width: 3300,
      height: 2550,
    });
  });
});

describe("millimetres as printer pixels", () => {
  it.each([
    [63.5, 5, 13], // 12.5: halves go up, not to the even neighbour
    [12.7, 1, 1], // 0.5
    [152.4, 300, 1800], // 1800.0000000000002
    [0.127, 100, 1], // 0.5
    [6.35, 1, 0], // 0.25
    [-12.7, 1, -0], // −0.5 rounds up to 0
  ])("%s mm at %s dpi is %s px", (mm, dpi, px) => {
    expect(mmToPixels(mm, dpi)).toBe(px);
  });

  it("makes the page from the paper at the resolution used", () => {
    const letter = settings(FOUR_BY_SIX);
    expect(pageSizeOf(letter, computePrintTarget(letter))).toEqual({
      width: 2550,
      height: 3300,
    });
    const wide = settings({ printer_dpi_x: 600, printer_dpi_y: 300 });
    expect(pageSizeOf(wide, computePrintTarget(wide))).toEqual({
      width: 5100,
      height: 3300,
    });
  });

  it("gives a page without pixels for a paper side of 0", () => {
    const flat = settings({ paper_width_mm: 0 });
    expect(pageSizeOf(flat, computePrintTarget(flat))).toEqual({
      width: 0,
      height: 3300,
    });
  });

  it.each([
    ["no viewport", undefined, { x: 0, y: 0 }],
    [
      "a viewport without offsets",
      { innerX_mm: 1, innerY_mm: 1, innerWidth_mm: 5, innerHeight_mm: 5 },
      { x: 0, y: 0 },
    ],
    [
      "offsets in millimetres",
      {
        innerX_mm: 0,
        innerY_mm: 0,
        innerWidth_mm: 5,
        innerHeight_mm: 5,
        offsetX_mm: 2.54,
        offsetY_mm: -5.08,
      },
      { x: 60, y: -60 },
    ],
  ])("reads %s as page pixel offsets", (_name, viewport, offsets) => {
    const target = computePrintTarget(
      settings({ printer_dpi_x: 600, printer_dpi_y: 300 }),
    );
    expect(viewportOffsets(viewport, target)).toEqual(offsets);
  });
});
