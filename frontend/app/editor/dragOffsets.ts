// Where a dragged photo stays. The drag is kept in millimetres of the frame, so it survives the
// editing view's re-placements (zoom, a resized window, the photo's picture after adjustments or
// a crop, a visit to the print preview); a new photo (a new canvas), frame, mat or turn of the
// frame starts again from the centre.
import { NO_OFFSETS, type OffsetsMm } from "./photoPlacement";
import type { PrintViewport } from "./printViewport";

export interface PlacementLayout {
  frameName: string | undefined;
  frameWidthMm: number;
  frameHeightMm: number;
  matMm: number;
  matBoardName: string | undefined;
  isLandscapeMode: boolean;
}

export interface OffsetMemory {
  // The layout the offsets belong to; none before the first placement.
  layout: string | null;
  offsets: OffsetsMm;
}

export const FRESH_OFFSETS: OffsetMemory = {
  layout: null,
  offsets: NO_OFFSETS,
};

export const placementLayoutKey = (layout: PlacementLayout) =>
  JSON.stringify([
    layout.frameName,
    layout.frameWidthMm,
    layout.frameHeightMm,
    layout.matMm,
    layout.matBoardName,
    layout.isLandscapeMode,
  ]);

// The memory for a placement in the given layout: the kept offsets in the same layout, the
// centre in another.
export function offsetsForLayout(
  memory: OffsetMemory,
  layout: string,
): OffsetMemory {
  return memory.layout === layout ? memory : { layout, offsets: NO_OFFSETS };
}

export const offsetsOfViewport = (
  viewport: PrintViewport | null | undefined,
): OffsetsMm => ({
  x: viewport?.offsetX_mm ?? 0,
  y: viewport?.offsetY_mm ?? 0,
});
