// Where the crop selection lies on the picture: the first selection of an opening, the region cut
// from the picture's own pixels, and the `CropRect` handed on with the result.
import {
  centerCrop,
  convertToPixelCrop,
  makeAspectCrop,
  type Crop,
  type PercentCrop,
  type PixelCrop,
} from "react-image-crop";
import type { CropRect } from "../library/libraryPhoto";

// The picture's own size and the size it is laid out at in the dialog.
export interface PictureLayout {
  naturalWidth: number;
  naturalHeight: number;
  width: number;
  height: number;
}

export type Region = Pick<Crop, "x" | "y" | "width" | "height">;

const INITIAL_WIDTH_PERCENT = 90;

// 90 % of the laid-out width at the forced aspect (the picture's own when free), shortened to
// the full height when it would not fit, centred; in percent of the picture.
export function makeInitialSelection(
  aspect: number | undefined,
  width: number,
  height: number,
): PercentCrop {
  const ratio = aspect ?? width / height;
  const sized = makeAspectCrop(
    { unit: "%", width: INITIAL_WIDTH_PERCENT },
    ratio,
    width,
    height,
  );
  return centerCrop(sized, width, height);
}

export function toPixelSelection(
  selection: Crop,
  layout: PictureLayout,
): PixelCrop {
  return convertToPixelCrop(selection, layout.width, layout.height);
}

// Picture pixels per laid-out pixel on each axis.
export function pictureScale(layout: PictureLayout) {
  return {
    kx: layout.naturalWidth / layout.width,
    ky: layout.naturalHeight / layout.height,
  };
}

// The `CropRect` of what the selection covers on the picture as the dialog shows it: laid out,
// then scaled and turned about the middle of its layout box. The covered picture point under the
// selection's centre becomes the rectangle's centre; the selection's sides, shrunk by the scale,
// its size. So the result has the selection's shape, and a quarter turn the turned shape of the
// picture's region.
export function cropRectFromSelection(
  selection: Region,
  layout: PictureLayout,
  rotate: number,
  scale = 1,
): CropRect {
  const radians = (rotate * Math.PI) / 180;
  const cos = Math.cos(radians);
  const sin = Math.sin(radians);
  const dx = selection.x + selection.width / 2 - layout.width / 2;
  const dy = selection.y + selection.height / 2 - layout.height / 2;
  const centreX = 0.5 + (cos * dx + sin * dy) / scale / layout.width;
  const centreY = 0.5 + (cos * dy - sin * dx) / scale / layout.height;
  const width = selection.width / scale / layout.width;
  const height = selection.height / scale / layout.height;
  const { kx, ky } = pictureScale(layout);
  return {
    x: centreX - width / 2,
    y: centreY - height / 2,
    width,
    height,
    rotate,
    rotated: selection.width * kx > selection.height * ky,
  };
}

// The whole picture, turned as the dialog shows it: the preview before there is a selection.
export const wholePicture = (rotate: number): CropRect => ({
  x: 0,
  y: 0,
  width: 1,
  height: 1,
  rotate,
  rotated: false,
});
