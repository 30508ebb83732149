// The mat board drawn over the photo: four bands, an outline along the opening and four bevels
// just inside it, lit from the top left.
import { isEmptyRect, type Rect } from "./photoPlacement";
import type { Size } from "./stageGeometry";

export const MAT_BEVEL_PX = 4;
export const MAT_OUTLINE_PX = 2;
const SHADED_BEVEL = "#bbbbbb";
const LIT_BEVEL = "#ffffff";

export interface Bevel {
  points: number[];
  fill: string;
}

export interface MatShapes {
  bands: Rect[];
  // Absent when the mat leaves no opening: the bands then cover the stage.
  opening: { outline: Rect; bevels: Bevel[] } | null;
}

function bevels({ width: w, height: h }: Size, m: number): Bevel[] {
  const d = MAT_BEVEL_PX;
  return [
    {
      points: [m, m, m + d, m + d, m + d, h - m - d, m, h - m],
      fill: SHADED_BEVEL,
    },
    {
      points: [m, m, m + d, m + d, w - m - d, m + d, w - m, m],
      fill: SHADED_BEVEL,
    },
    {
      points: [m, h - m, m + d, h - m - d, w - m - d, h - m - d, w - m, h - m],
      fill: LIT_BEVEL,
    },
    {
      points: [w - m, m, w - m - d, m + d, w - m - d, h - m - d, w - m, h - m],
      fill: LIT_BEVEL,
    },
  ];
}

export function matShapes(stage: Size, m: number): MatShapes {
  const { width: w, height: h } = stage;
  const bands = [
    { x: 0, y: 0, width: w, height: m },
    { x: 0, y: h - m, width: w, height: m },
    { x: 0, y: 0, width: m, height: h },
    { x: w - m, y: 0, width: m, height: h },
  ];
  const outline = { x: m, y: m, width: w - 2 * m, height: h - 2 * m };
  if (isEmptyRect(outline)) return { bands, opening: null };
  return { bands, opening: { outline, bevels: bevels(stage, m) } };
}
