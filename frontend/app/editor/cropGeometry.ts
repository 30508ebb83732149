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

const fraction = (value: number) => Math.min(1, Math.max(0, value));

export function cropRectFromSelection(
  selection: Region,
  layout: PictureLayout,
  rotate: number,
): CropRect {
  const { kx, ky } = pictureScale(layout);
  const regionWidth = selection.width * kx;
  const regionHeight = selection.height * ky;
  const quarterTurn = rotate === 90 || rotate === -90;
  return {
    x: fraction((selection.x * kx) / layout.naturalWidth),
    y: fraction((selection.y * ky) / layout.naturalHeight),
    width: fraction(regionWidth / layout.naturalWidth),
    height: fraction(regionHeight / layout.naturalHeight),
    rotate,
    rotated: quarterTurn
      ? regionHeight > regionWidth
      : regionWidth > regionHeight,
  };
}

// The preview canvas's size in device pixels and the region of the picture drawn on it (the
// whole picture without a selection).
export interface PreviewPlan {
  width: number;
  height: number;
  source: Region | null;
}

export function previewPlan(
  selection: Region | null,
  layout: PictureLayout,
  pixelRatio: number,
): PreviewPlan {
  if (!selection) {
    return {
      width: Math.floor(layout.naturalWidth * pixelRatio),
      height: Math.floor(layout.naturalHeight * pixelRatio),
      source: null,
    };
  }
  const { kx, ky } = pictureScale(layout);
  return {
    width: Math.floor(selection.width * kx * pixelRatio),
    height: Math.floor(selection.height * ky * pixelRatio),
    source: {
      x: Math.floor(selection.x * kx),
      y: Math.floor(selection.y * ky),
      width: Math.floor(selection.width * kx),
      height: Math.floor(selection.height * ky),
    },
  };
}
