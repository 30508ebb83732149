// Millimetres of the print settings as pixels at the printer's resolution.
import type { PrintViewport } from "../editor/printViewport";
import type { PrintSettings } from "./printSettings";

export const MM_PER_INCH = 25.4;
export const DEFAULT_DPI = 300;
// The page is never composed finer than this on either axis: a finer printer resolution would
// need pages of hundreds of megabytes. The page keeps its size in millimetres, and the back end
// scales it to the device's resolution.
const MAX_COMPOSE_DPI = 600;

export type TargetSettings = Pick<
  PrintSettings,
  | "paper_width_mm"
  | "paper_height_mm"
  | "photo_width_mm"
  | "photo_height_mm"
  | "dpi"
  | "printer_dpi_x"
  | "printer_dpi_y"
>;

export interface PrintTarget {
  targetWidthPx: number;
  targetHeightPx: number;
  dpiX: number;
  dpiY: number;
  targetWidthMm: number;
  targetHeightMm: number;
}

// Rounded to the nearest pixel, halves upward.
export function mmToPixels(mm: number, dpi: number): number {
  return Math.round((mm / MM_PER_INCH) * dpi);
}

// The first resolution that is set and not 0.
export function resolutionOf(
  printerDpi: number | undefined,
  dpi: number,
): number {
  return printerDpi || dpi || DEFAULT_DPI;
}

// The most pixels a page may have. The back end's image codec decodes no page above 512 MiB,
// which an RGB JPEG, three bytes a pixel, reaches at 178,956,970 pixels: a 20 x 30 inch page at
// 600 dpi (216 million) could only fail there.
export const PAGE_PIXEL_BUDGET = Math.floor((512 * 2 ** 20) / 3);

// The resolution the page is composed at on one axis.
function composeResolution(
  printerDpi: number | undefined,
  dpi: number,
): number {
  return Math.min(resolutionOf(printerDpi, dpi), MAX_COMPOSE_DPI);
}

const pagePixels = (settings: TargetSettings, dpiX: number, dpiY: number) =>
  mmToPixels(settings.paper_width_mm, dpiX) *
  mmToPixels(settings.paper_height_mm, dpiY);

// The resolutions of a page within the pixel budget: a larger page is composed at the highest
// whole resolutions, in the same proportion, whose page fits, and keeps its size in millimetres.
function withinBudget(
  settings: TargetSettings,
  dpiX: number,
  dpiY: number,
): [number, number] {
  const pixels = pagePixels(settings, dpiX, dpiY);
  if (!(pixels > PAGE_PIXEL_BUDGET)) return [dpiX, dpiY];
  const scale = Math.sqrt(PAGE_PIXEL_BUDGET / pixels);
  let x = Math.max(1, Math.floor(dpiX * scale));
  let y = Math.max(1, Math.floor(dpiY * scale));
  while (pagePixels(settings, x, y) > PAGE_PIXEL_BUDGET && x > 1 && y > 1) {
    x -= 1;
    y = Math.max(1, Math.floor((x * dpiY) / dpiX));
  }
  return [x, y];
}

export function computePrintTarget(settings: TargetSettings): PrintTarget {
  const [dpiX, dpiY] = withinBudget(
    settings,
    composeResolution(settings.printer_dpi_x, settings.dpi),
    composeResolution(settings.printer_dpi_y, settings.dpi),
  );
  const targetWidthMm =
    settings.photo_width_mm > 0
      ? settings.photo_width_mm
      : settings.paper_width_mm;
  const targetHeightMm =
    settings.photo_height_mm > 0
      ? settings.photo_height_mm
      : settings.paper_height_mm;
  return {
    targetWidthPx: mmToPixels(targetWidthMm, dpiX),
    targetHeightPx: mmToPixels(targetHeightMm, dpiY),
    dpiX,
    dpiY,
    targetWidthMm,
    targetHeightMm,
  };
}

export interface PageSize {
  width: number;
  height: number;
}

export function pageSizeOf(
  settings: Pick<PrintSettings, "paper_width_mm" | "paper_height_mm">,
  target: PrintTarget,
): PageSize {
  return {
    width: mmToPixels(settings.paper_width_mm, target.dpiX),
    height: mmToPixels(settings.paper_height_mm, target.dpiY),
  };
}

export interface PixelOffsets {
  x: number;
  y: number;
}

// How far the canvas's frame window moved the photo, in page pixels; an offset the report
// leaves out counts as 0.
export function viewportOffsets(
  viewport: PrintViewport | null | undefined,
  target: PrintTarget,
): PixelOffsets {
  if (!viewport) return { x: 0, y: 0 };
  return {
    x: mmToPixels(viewport.offsetX_mm ?? 0, target.dpiX),
    y: mmToPixels(viewport.offsetY_mm ?? 0, target.dpiY),
  };
}
