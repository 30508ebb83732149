import type {
  FrameSizeOption,
  MatBoardOption,
} from "../catalog/catalogOptions";
import type { PrintViewport } from "../editor/printViewport";
import type { PrintSettings, PrinterInfo } from "../print/printSettings";

const MM_PER_INCH = 25.4;
const MM_TOLERANCE = 0.1;
const SCALE_TOLERANCE = 0.0001;

export const PRINT_PREVIEW_FRAME_NAME = "Print Preview";

// The stored printer stays while it is installed; otherwise the system's default is taken, and
// without one the name stays as it was.
export function choosePrinterName(
  current: string,
  printers: readonly PrinterInfo[],
): string {
  if (current && printers.some((printer) => printer.name === current)) {
    return current;
  }
  return printers.find((printer) => printer.is_default)?.name ?? current;
}

const differs = (a: number | undefined, b: number | undefined, limit: number) =>
  Math.abs((a ?? 0) - (b ?? 0)) > limit;

// Layout jitter below a tenth of a millimetre is not a new report.
export function isNewViewport(
  held: PrintViewport | null,
  next: PrintViewport,
): boolean {
  if (!held) return true;
  const sides = [
    "innerWidth_mm",
    "innerHeight_mm",
    "innerX_mm",
    "innerY_mm",
    "offsetX_mm",
    "offsetY_mm",
  ] as const;
  return (
    sides.some((side) => differs(held[side], next[side], MM_TOLERANCE)) ||
    differs(held.imageScale, next.imageScale, SCALE_TOLERANCE)
  );
}

export const withoutOffsets = (viewport: PrintViewport): PrintViewport => ({
  ...viewport,
  offsetX_mm: 0,
  offsetY_mm: 0,
});

// The printed photo follows the frame window the canvas shows.
export function photoSizeFollowingViewport(
  settings: PrintSettings,
  viewport: PrintViewport,
): PrintSettings {
  const moved =
    differs(viewport.innerWidth_mm, settings.photo_width_mm, MM_TOLERANCE) ||
    differs(viewport.innerHeight_mm, settings.photo_height_mm, MM_TOLERANCE);
  if (!moved) return settings;
  return {
    ...settings,
    photo_width_mm: viewport.innerWidth_mm,
    photo_height_mm: viewport.innerHeight_mm,
  };
}

export interface PhotoSize {
  photo_width_mm: number;
  photo_height_mm: number;
}

// The size of the frame's opening: the canvas's window, else the frame, turned when the canvas
// shows it turned, less the mat.
export function printPanelPhotoSize(
  viewport: Pick<PrintViewport, "innerWidth_mm" | "innerHeight_mm"> | null,
  frame: FrameSizeOption | null,
  board: MatBoardOption | null,
  matWidth: number,
  isFrameTurned = false,
): PhotoSize | null {
  if (viewport && viewport.innerWidth_mm > 0 && viewport.innerHeight_mm > 0) {
    return {
      photo_width_mm: viewport.innerWidth_mm,
      photo_height_mm: viewport.innerHeight_mm,
    };
  }
  if (!frame) return null;
  const mat =
    board && Number.isFinite(matWidth) && matWidth > 0
      ? matWidth * MM_PER_INCH
      : 0;
  const [width, height] = isFrameTurned
    ? [frame.height_mm, frame.width_mm]
    : [frame.width_mm, frame.height_mm];
  return {
    photo_width_mm: Math.max(1, width - 2 * mat),
    photo_height_mm: Math.max(1, height - 2 * mat),
  };
}

// Names the photo and the frame's opening as the canvas shows it; a report made under another
// name is of another layout.
export const frameLayoutKeyOf = (
  photoId: string | null,
  opening: PhotoSize | null,
) => `${photoId ?? ""}:${opening?.photo_width_mm}x${opening?.photo_height_mm}`;

export function paperFrame(
  settings: Pick<PrintSettings, "paper_width_mm" | "paper_height_mm">,
): FrameSizeOption {
  return {
    name: PRINT_PREVIEW_FRAME_NAME,
    width_inches: settings.paper_width_mm / MM_PER_INCH,
    height_inches: settings.paper_height_mm / MM_PER_INCH,
    width_mm: settings.paper_width_mm,
    height_mm: settings.paper_height_mm,
    description: "Print preview based on paper size",
  };
}

export const matBorderMm = (matWidth: number) => matWidth * MM_PER_INCH;

// Changes when the print preview must be laid out again.
export const printCanvasKeyOf = (photoId: string, settings: PrintSettings) =>
  `${photoId}:${settings.paper_width_mm}x${settings.paper_height_mm}`;
