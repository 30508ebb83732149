// The frame's corner marks on the paper of the print preview: where the frame's edges fall around
// the photo when the photo is smaller than the frame.
import { isEmptyRect, type Rect } from "./photoPlacement";
import type { Size } from "./stageGeometry";

export const MARK_LENGTH_PX = 10;
export const MARK_THICKNESS_PX = 2;
export const MARK_COLOR = "#ff0000";
const TOLERANCE_MM = 0.1;

export interface MarkInputs {
  photoMm: Size;
  frameMm: Size;
  // The pseudo frame's sides as passed, not turned for the orientation.
  paperMm: Size;
  photoWindow: Rect;
  stage: Size;
  pxPerMm: number;
}

export interface PreviewMarks {
  frameRect: Rect;
  bars: Rect[];
}

const near = (a: number, b: number) => Math.abs(a - b) <= TOLERANCE_MM;
const isWide = ({ width, height }: Size) => width > height;

function marksNeeded({
  photoMm: p,
  frameMm: f,
  paperMm,
  photoWindow,
}: MarkInputs) {
  const fillsFrame =
    (near(p.width, f.width) && near(p.height, f.height)) ||
    (near(p.width, f.height) && near(p.height, f.width));
  const coversPaper =
    f.width >= paperMm.width - TOLERANCE_MM ||
    f.height >= paperMm.height - TOLERANCE_MM;
  return !fillsFrame && !coversPaper && !isEmptyRect(photoWindow);
}

// Two bars outside each corner: one along the side edge reaching past the corner, one along the
// top or bottom edge running inwards from it.
function cornerBars(rect: Rect): Rect[] {
  const long = MARK_LENGTH_PX + MARK_THICKNESS_PX;
  const t = MARK_THICKNESS_PX;
  const right = rect.x + rect.width;
  const bottom = rect.y + rect.height;
  return [
    { x: rect.x - t, y: rect.y - t, width: t, height: long },
    { x: rect.x, y: rect.y - t, width: MARK_LENGTH_PX, height: t },
    { x: right, y: rect.y - t, width: t, height: long },
    {
      x: right - MARK_LENGTH_PX,
      y: rect.y - t,
      width: MARK_LENGTH_PX,
      height: t,
    },
    { x: rect.x - t, y: bottom - MARK_LENGTH_PX, width: t, height: long },
    { x: rect.x, y: bottom, width: MARK_LENGTH_PX, height: t },
    { x: right, y: bottom - MARK_LENGTH_PX, width: t, height: long },
    { x: right - MARK_LENGTH_PX, y: bottom, width: MARK_LENGTH_PX, height: t },
  ];
}

export function previewMarks(inputs: MarkInputs): PreviewMarks | null {
  if (!marksNeeded(inputs)) return null;
  const { frameMm, photoMm, pxPerMm, stage } = inputs;
  const turn = isWide(photoMm) !== isWide(frameMm);
  const width = (turn ? frameMm.height : frameMm.width) * pxPerMm;
  const height = (turn ? frameMm.width : frameMm.height) * pxPerMm;
  const frameRect = {
    x: (stage.width - width) / 2,
    y: (stage.height - height) / 2,
    width,
    height,
  };
  return { frameRect, bars: cornerBars(frameRect) };
}
