// Draws the crop's result on the preview canvas, which is also what Apply encodes: the cut the
// print's replay makes, at the picture's own resolution times the device pixel ratio.
import type { CropRect } from "../library/libraryPhoto";
import { cropCutOf } from "../print/cropCut";
import type { PictureLayout } from "./cropGeometry";

const WHITE = "#ffffff";
export const CROP_JPEG_QUALITY = 0.9;

export function layoutOf(image: HTMLImageElement): PictureLayout {
  return {
    naturalWidth: image.naturalWidth,
    naturalHeight: image.naturalHeight,
    width: image.width,
    height: image.height,
  };
}

export function drawCropPreview(
  canvas: HTMLCanvasElement,
  image: HTMLImageElement,
  rect: CropRect,
  pixelRatio: number,
): void {
  const cut = cropCutOf(rect, image.naturalWidth, image.naturalHeight);
  canvas.width = Math.floor(cut.width * pixelRatio);
  canvas.height = Math.floor(cut.height * pixelRatio);
  const context = canvas.getContext("2d");
  if (!context) return;
  context.scale(canvas.width / cut.width, canvas.height / cut.height);
  context.imageSmoothingQuality = "high";
  // JPEG has no transparency: what the picture does not cover, and transparent pictures, come
  // out white rather than black.
  context.fillStyle = WHITE;
  context.fillRect(0, 0, cut.width, cut.height);
  context.translate(cut.width / 2, cut.height / 2);
  if (cut.degrees !== 0) context.rotate((cut.degrees * Math.PI) / 180);
  context.translate(-cut.centreX, -cut.centreY);
  context.drawImage(image, 0, 0);
}

export function clearCropPreview(canvas: HTMLCanvasElement): void {
  canvas.getContext("2d")?.clearRect(0, 0, canvas.width, canvas.height);
}

export function encodeCropPreview(canvas: HTMLCanvasElement): string {
  return canvas.toDataURL("image/jpeg", CROP_JPEG_QUALITY);
}
