// Where the photo goes on the stage: the window it must cover, the cover fit, the limits of a
// drag, and the window in millimetres of the frame as reported to the home page.
import type { PrintViewport } from "./printViewport";
import type { Size } from "./stageGeometry";

export interface Point {
  x: number;
  y: number;
}

export interface Rect extends Point, Size {}

export interface Placement {
  imagePosition: Point;
  imageSize: Size;
  photoWindow: Rect;
  imageScale: number;
}

export interface WindowInputs {
  stage: Size;
  pxPerMm: number;
  isPreview: boolean;
  // The pseudo frame's sides (the paper's), used where the print size is not yet known.
  previewFrameMm: Size;
  photoMm: Size;
  matMm: number;
}

export const MM_PER_INCH = 25.4;

// The mat's width in millimetres when a mat is drawn, else 0.
export function matWidthMm(
  matBoard: unknown,
  matWidthInches: number | null | undefined,
): number {
  const width = matWidthInches ?? Number.NaN;
  if (!matBoard || !Number.isFinite(width) || width <= 0) return 0;
  return width * MM_PER_INCH;
}

export const wholeStage = (stage: Size): Rect => ({ x: 0, y: 0, ...stage });

export const isEmptyRect = (rect: Rect) => rect.width <= 0 || rect.height <= 0;

// The stage inset by the mat; a mat of half the stage or more leaves no opening on that side.
export function insetStage(stage: Size, inset: number): Rect {
  return {
    x: inset,
    y: inset,
    width: Math.max(0, stage.width - 2 * inset),
    height: Math.max(0, stage.height - 2 * inset),
  };
}

function previewWindow(inputs: WindowInputs): Rect {
  const { stage, pxPerMm, photoMm, previewFrameMm } = inputs;
  const width =
    (photoMm.width > 0 ? photoMm.width : previewFrameMm.width) * pxPerMm;
  const height =
    (photoMm.height > 0 ? photoMm.height : previewFrameMm.height) * pxPerMm;
  if (!(width > 0 && height > 0)) return wholeStage(stage);
  return {
    x: (stage.width - width) / 2,
    y: (stage.height - height) / 2,
    width,
    height,
  };
}

export function computePhotoWindow(inputs: WindowInputs): Rect {
  if (inputs.isPreview) return previewWindow(inputs);
  if (inputs.matMm > 0) {
    return insetStage(inputs.stage, inputs.matMm * inputs.pxPerMm);
  }
  return wholeStage(inputs.stage);
}

// Scales the image to cover the window, centred on it, keeping its aspect.
export function coverFit(
  image: Size,
  window: Rect,
): Omit<Placement, "photoWindow"> {
  const aspect = image.width / image.height;
  if (aspect > window.width / window.height) {
    const height = window.height;
    const width = height * aspect;
    return {
      imagePosition: { x: window.x + (window.width - width) / 2, y: window.y },
      imageSize: { width, height },
      imageScale: height / image.height,
    };
  }
  const width = window.width;
  const height = width / aspect;
  return {
    imagePosition: { x: window.x, y: window.y + (window.height - height) / 2 },
    imageSize: { width, height },
    imageScale: width / image.width,
  };
}

// How far the photo's centre lies from its window's, in millimetres of the frame (or paper).
export interface OffsetsMm {
  x: number;
  y: number;
}

export const NO_OFFSETS: OffsetsMm = { x: 0, y: 0 };

const centre = (start: number, length: number) => start + length / 2;

export function offsetsMmOf(
  position: Point,
  size: Size,
  window: Rect,
  pxPerMm: number,
): OffsetsMm {
  return {
    x:
      (centre(position.x, size.width) - centre(window.x, window.width)) /
      pxPerMm,
    y:
      (centre(position.y, size.height) - centre(window.y, window.height)) /
      pxPerMm,
  };
}

// The cover fit moved by the offsets, put back where it still covers the window.
export function placeImage(
  image: Size,
  inputs: WindowInputs,
  offsets: OffsetsMm,
): Placement {
  const photoWindow = computePhotoWindow(inputs);
  const fit = coverFit(image, photoWindow);
  const moved = {
    x: fit.imagePosition.x + offsets.x * inputs.pxPerMm,
    y: fit.imagePosition.y + offsets.y * inputs.pxPerMm,
  };
  fit.imagePosition = clampImageDrag(moved, fit.imageSize, photoWindow);
  return { ...fit, photoWindow };
}

export function viewportReport(
  placement: Placement,
  pxPerMm: number,
): PrintViewport {
  const { photoWindow: window, imagePosition, imageSize } = placement;
  const offsets = offsetsMmOf(imagePosition, imageSize, window, pxPerMm);
  return {
    innerX_mm: window.x / pxPerMm,
    innerY_mm: window.y / pxPerMm,
    innerWidth_mm: Math.max(0, window.width / pxPerMm),
    innerHeight_mm: Math.max(0, window.height / pxPerMm),
    imageScale: placement.imageScale,
    offsetX_mm: offsets.x,
    offsetY_mm: offsets.y,
  };
}

export interface DragLimitInputs {
  stage: Size;
  photoWindow: Rect;
  isPreview: boolean;
  hasSavedViewport: boolean;
  matPx: number;
}

export function dragLimits(inputs: DragLimitInputs): Rect {
  if (inputs.isPreview && inputs.hasSavedViewport) return inputs.photoWindow;
  if (inputs.matPx > 0) return insetStage(inputs.stage, inputs.matPx);
  return wholeStage(inputs.stage);
}

function clampAxis(
  start: number,
  size: number,
  limitStart: number,
  limitSize: number,
) {
  if (size > limitSize) {
    return Math.min(
      limitStart,
      Math.max(limitStart - (size - limitSize), start),
    );
  }
  return limitStart + (limitSize - size) / 2;
}

// Puts a dragged photo back where it still covers the limits, or centres it on an axis where it
// is not larger than they are.
export function clampImageDrag(
  position: Point,
  size: Size,
  limits: Rect,
): Point {
  return {
    x: clampAxis(position.x, size.width, limits.x, limits.width),
    y: clampAxis(position.y, size.height, limits.y, limits.height),
  };
}
