// The size of the Konva stage: the frame (or, in the print preview, the paper) at screen scale,
// turned to suit the photo, at the chosen zoom.
import type { FrameSizeOption } from "../catalog/catalogOptions";
import type { PageOrientation } from "../print/printSettings";

export const BASE_PX_PER_MM = 3.78;
export const ZOOM_CHOICES = ["Fit", "100%", "150%", "200%"] as const;
export type ZoomChoice = (typeof ZOOM_CHOICES)[number];

export const FIT_MARGIN_PX = 48;
export const DEFAULT_STAGE_SIZE: Size = { width: 800, height: 600 };
export const DEFAULT_FRAME_WIDTH_MM = 203.2;
export const DEFAULT_FRAME_HEIGHT_MM = 254;
export const PRINT_PREVIEW_NAME = "Print Preview";
// The rail, the side panel and their gaps; the toolbar and the gap below it.
const SIDE_ALLOWANCE_PX = 16 + 240 + 16;
const TOP_ALLOWANCE_PX = 56 + 14;
// A window too small for the fit margin would otherwise give a negative or zero scale, and with it
// a stage of no size and reports divided by zero.
export const MIN_FIT_PX_PER_MM = 0.1;

export interface Size {
  width: number;
  height: number;
}

export interface StageLayout {
  stageSize: Size;
  pxPerMm: number;
}

type FrameLike = Pick<FrameSizeOption, "name" | "width_mm" | "height_mm">;

export interface StageInputs {
  frame: FrameLike | null | undefined;
  zoom: ZoomChoice;
  isLandscapeMode: boolean;
  orientation: PageOrientation;
  paperWidthMm: number;
  paperHeightMm: number;
  area: Size;
}

export function isPrintPreview(frame: { name?: string } | null | undefined) {
  return frame?.name === PRINT_PREVIEW_NAME;
}

const side = (value: number | undefined, fallback: number) =>
  value !== undefined && value > 0 ? value : fallback;

export function frameSidesMm(frame: Partial<FrameLike>): Size {
  return {
    width: side(frame.width_mm, DEFAULT_FRAME_WIDTH_MM),
    height: side(frame.height_mm, DEFAULT_FRAME_HEIGHT_MM),
  };
}

const turned = ({ width, height }: Size): Size => ({
  width: height,
  height: width,
});

// The paper as it lies for the chosen orientation, whichever way its sides were entered.
export function orientedPaperMm(
  orientation: PageOrientation,
  paperWidthMm: number,
  paperHeightMm: number,
): Size {
  const paper = { width: paperWidthMm, height: paperHeightMm };
  const isTall = paperHeightMm > paperWidthMm;
  const keep = orientation === "Landscape" ? !isTall : isTall;
  return keep ? paper : turned(paper);
}

export function shownSidesMm(inputs: StageInputs, frame: FrameLike): Size {
  if (isPrintPreview(frame)) {
    return orientedPaperMm(
      inputs.orientation,
      inputs.paperWidthMm,
      inputs.paperHeightMm,
    );
  }
  const sides = frameSidesMm(frame);
  return inputs.isLandscapeMode ? turned(sides) : sides;
}

export function zoomPxPerMm(zoom: ZoomChoice, area: Size, sides: Size) {
  if (zoom === "Fit") {
    const fit = Math.min(
      (area.width - FIT_MARGIN_PX) / sides.width,
      (area.height - FIT_MARGIN_PX) / sides.height,
      BASE_PX_PER_MM,
    );
    return Number.isFinite(fit)
      ? Math.max(fit, MIN_FIT_PX_PER_MM)
      : BASE_PX_PER_MM;
  }
  return (BASE_PX_PER_MM * Number.parseFloat(zoom)) / 100;
}

export function computeStageSize(inputs: StageInputs): StageLayout {
  const { frame } = inputs;
  if (!frame) {
    return { stageSize: { ...DEFAULT_STAGE_SIZE }, pxPerMm: BASE_PX_PER_MM };
  }
  const sides = shownSidesMm(inputs, frame);
  const pxPerMm = zoomPxPerMm(inputs.zoom, inputs.area, sides);
  return {
    stageSize: { width: sides.width * pxPerMm, height: sides.height * pxPerMm },
    pxPerMm,
  };
}

// The content area below the toolbar, or an estimate from the window before it has a size.
export function availableArea(measured: Size | null, windowSize: Size): Size {
  if (measured && (measured.width > 0 || measured.height > 0)) return measured;
  return {
    width: windowSize.width - SIDE_ALLOWANCE_PX,
    height: windowSize.height - TOP_ALLOWANCE_PX,
  };
}

// A wide photo in a tall frame, or a tall photo in a wide one; squares never mismatch.
export function isShapeMismatch(
  image: Size,
  frame: { width_mm: number; height_mm: number },
): boolean {
  const imageAspect = image.width / image.height;
  const frameAspect = frame.width_mm / frame.height_mm;
  return (
    (imageAspect > 1 && frameAspect < 1) || (imageAspect < 1 && frameAspect > 1)
  );
}
