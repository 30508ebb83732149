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

// The resolution the page is composed at on one axis.
function composeResolution(
  printerDpi: number | undefined,
  dpi: number,
): number {
  return Math.min(resolutionOf(printerDpi, dpi), MAX_COMPOSE_DPI);
}

export function computePrintTarget(settings: TargetSettings): PrintTarget {
  const dpiX = composeResolution(settings.printer_dpi_x, settings.dpi);
  const dpiY = composeResolution(settings.printer_dpi_y, settings.dpi);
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
