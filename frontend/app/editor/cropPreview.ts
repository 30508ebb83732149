// Draws the cut-out region on the preview canvas, which is also what Apply encodes.
import { previewPlan, type PictureLayout, type Region } from "./cropGeometry";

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
  selection: Region | null,
  rotate: number,
  pixelRatio: number,
): void {
  const plan = previewPlan(selection, layoutOf(image), pixelRatio);
  canvas.width = plan.width;
  canvas.height = plan.height;
  const context = canvas.getContext("2d");
  if (!context) return;
  const width = plan.width / pixelRatio;
  const height = plan.height / pixelRatio;
  context.scale(pixelRatio, pixelRatio);
  context.imageSmoothingQuality = "high";
  // JPEG has no transparency: uncovered corners of a turn, and transparent pictures, come out
  // white rather than black.
  context.fillStyle = WHITE;
  context.fillRect(0, 0, width, height);
  if (rotate !== 0) {
    context.translate(width / 2, height / 2);
    context.rotate((rotate * Math.PI) / 180);
    context.translate(-width / 2, -height / 2);
  }
  const s = plan.source;
  if (s)
    context.drawImage(
      image,
      s.x,
      s.y,
      s.width,
      s.height,
      0,
      0,
      s.width,
      s.height,
    );
  else context.drawImage(image, 0, 0);
}

export function clearCropPreview(canvas: HTMLCanvasElement): void {
  canvas.getContext("2d")?.clearRect(0, 0, canvas.width, canvas.height);
}

export function encodeCropPreview(canvas: HTMLCanvasElement): string {
  return canvas.toDataURL("image/jpeg", CROP_JPEG_QUALITY);
}
