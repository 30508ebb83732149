// Red marks at the corners of the frame around the photo, for trimming the print when a mat
// lies between photo and frame.
import type { PageSize, PrintTarget } from "./printTarget";
import { mmToPixels } from "./printTarget";

export const CROP_MARK_COLOUR = "#ff0000";
export const CROP_MARK_LENGTH = 15;
export const CROP_MARK_THICKNESS = 4;
export const SIZE_TOLERANCE_MM = 0.1;

export interface FrameMillimetres {
  width_mm: number;
  height_mm: number;
}

const near = (a: number, b: number) => Math.abs(a - b) < SIZE_TOLERANCE_MM;

// The frame in page pixels, turned to the photo's orientation, when it gets marks: not when the
// photo is the whole frame, nor when the frame covers the page in both directions.
export function cropMarkFrame(
  target: PrintTarget,
  frame: FrameMillimetres | null | undefined,
  page: PageSize,
): PageSize | null {
  if (!frame || !(frame.width_mm > 0) || !(frame.height_mm > 0)) return null;
  const { targetWidthMm: pw, targetHeightMm: ph } = target;
  const { width_mm: fw, height_mm: fh } = frame;
  if ((near(pw, fw) && near(ph, fh)) || (near(pw, fh) && near(ph, fw)))
    return null;
  const turned = pw > ph !== fw > fh;
  const size = {
    width: mmToPixels(turned ? fh : fw, target.dpiX),
    height: mmToPixels(turned ? fw : fh, target.dpiY),
  };
  return size.width < page.width || size.height < page.height ? size : null;
}

export type Bar = [x: number, y: number, width: number, height: number];

// Eight bars just outside the frame rectangle: at each corner one along the side, reaching past
// the corner, and one along the top or bottom edge.
export function cropMarkBars(
  frameWidth: number,
  frameHeight: number,
  pageWidth: number,
  pageHeight: number,
): Bar[] {
  const left = (pageWidth - frameWidth) / 2;
  const top = (pageHeight - frameHeight) / 2;
  const right = left + frameWidth;
  const bottom = top + frameHeight;
  const a = CROP_MARK_LENGTH;
  const b = CROP_MARK_THICKNESS;
  return [
    [left - b, top - b, b, a + b],
    [left, top - b, a, b],
    [right, top - b, b, a + b],
    [right - a, top - b, a, b],
    [left - b, bottom - a, b, a + b],
    [left, bottom, a, b],
    [right, bottom - a, b, a + b],
    [right - a, bottom, a, b],
  ];
}

// Takes only the drawing calls it makes, so that any 2D context can be given.
type MarkContext = Pick<CanvasRenderingContext2D, "fillStyle" | "fillRect">;

export function drawCropMarks(
  context: MarkContext,
  frameWidth: number,
  frameHeight: number,
  pageWidth: number,
  pageHeight: number,
): void {
  context.fillStyle = CROP_MARK_COLOUR;
  for (const bar of cropMarkBars(
    frameWidth,
    frameHeight,
    pageWidth,
    pageHeight,
  ))
    context.fillRect(...bar);
}
