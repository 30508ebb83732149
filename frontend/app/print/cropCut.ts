// How a `CropRect` cuts a picture, the same for the crop dialog's result and the print's replay:
// the picture is turned by `rotate` degrees (clockwise on screen for a positive angle) about the
// rectangle's centre, and the result is the rectangle's part of the turned picture. The fractions
// are of the picture's width and height; the rectangle may reach past the picture (a turned or
// shrunken picture does not fill the dialog's selection), and what the picture does not cover is
// white.
import type { CropRect } from "../library/libraryPhoto";

export interface CropCut {
  // The result's size in pixels of the picture, at least one each.
  width: number;
  height: number;
  // The rectangle's centre on the picture, in pixels from its top-left corner.
  centreX: number;
  centreY: number;
  degrees: number;
}

const EDGE_TOLERANCE = 1e-9;

export const isTurned = (rect: Pick<CropRect, "rotate">) =>
  Boolean(rect.rotate) && rect.rotate % 360 !== 0;

// An unturned rectangle inside the picture is a plain copy of its pixels.
export function isPlainCut(rect: CropRect): boolean {
  return (
    !isTurned(rect) &&
    rect.x >= -EDGE_TOLERANCE &&
    rect.y >= -EDGE_TOLERANCE &&
    rect.x + rect.width <= 1 + EDGE_TOLERANCE &&
    rect.y + rect.height <= 1 + EDGE_TOLERANCE
  );
}

export function cropCutOf(
  rect: CropRect,
  pictureWidth: number,
  pictureHeight: number,
): CropCut {
  return {
    width: Math.max(1, Math.round(rect.width * pictureWidth)),
    height: Math.max(1, Math.round(rect.height * pictureHeight)),
    centreX: (rect.x + rect.width / 2) * pictureWidth,
    centreY: (rect.y + rect.height / 2) * pictureHeight,
    degrees: isTurned(rect) ? rect.rotate : 0,
  };
}

// The inverse 2 × 3 map from a result pixel to the picture pixel it shows, both as indices of
// pixel centres (pixel i covers i .. i + 1): the result's centre shows the rectangle's centre,
// and a step along the result is a step along the picture turned back by the angle.
export function cutSourceMap(cut: CropCut): number[] {
  const radians = (cut.degrees * Math.PI) / 180;
  const cos = Math.cos(radians);
  const sin = Math.sin(radians);
  const dx = 0.5 - cut.width / 2;
  const dy = 0.5 - cut.height / 2;
  return [
    cos,
    sin,
    cut.centreX - 0.5 + cos * dx + sin * dy,
    -sin,
    cos,
    cut.centreY - 0.5 - sin * dx + cos * dy,
  ];
}
