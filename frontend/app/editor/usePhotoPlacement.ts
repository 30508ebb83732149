// Places the loaded photo over its window whenever the geometry changes, keeping where the user
// dragged it, and reports the window and the photo's offsets to the home page on the next turn of
// the event loop, never within the placement; the end of a drag is reported too.
import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type RefObject,
} from "react";
import {
  FRESH_OFFSETS,
  offsetsForLayout,
  offsetsOfViewport,
  placementLayoutKey,
  type OffsetMemory,
} from "./dragOffsets";
import {
  offsetsMmOf,
  placeImage,
  viewportReport,
  type OffsetsMm,
  type Placement,
  type Point,
  type Rect,
  type WindowInputs,
} from "./photoPlacement";
import type { PrintViewport } from "./printViewport";
import type { Size } from "./stageGeometry";

const ORIGIN: Point = { x: 0, y: 0 };
const NO_SIZE: Size = { width: 0, height: 0 };
const NO_WINDOW: Rect = { ...ORIGIN, ...NO_SIZE };

export interface PlacementInputs extends WindowInputs {
  image: HTMLImageElement | null;
  isImageLoaded: boolean;
  frameName: string | undefined;
  matBoardName: string | undefined;
  isLandscapeMode: boolean;
  savedViewport: PrintViewport | null | undefined;
  onViewportComputed: ((viewport: PrintViewport) => void) | undefined;
}

// The print preview shows the offsets the home page keeps; the editing view its own, which last
// while the frame, the mat and the frame's turn stay as they are.
function offsetsToPlace(
  memory: RefObject<OffsetMemory>,
  inputs: PlacementInputs,
): OffsetsMm {
  if (inputs.isPreview) return offsetsOfViewport(inputs.savedViewport);
  memory.current = offsetsForLayout(
    memory.current,
    placementLayoutKey({
      frameName: inputs.frameName,
      frameWidthMm: inputs.previewFrameMm.width,
      frameHeightMm: inputs.previewFrameMm.height,
      matMm: inputs.matMm,
      matBoardName: inputs.matBoardName,
      isLandscapeMode: inputs.isLandscapeMode,
    }),
  );
  return memory.current.offsets;
}

export function usePhotoPlacement(inputs: PlacementInputs) {
  const [imagePosition, setImagePosition] = useState<Point>(ORIGIN);
  const [imageSize, setImageSize] = useState<Size>(NO_SIZE);
  const [photoWindow, setPhotoWindow] = useState<Rect>(NO_WINDOW);
  const latest = useRef(inputs);
  latest.current = inputs;
  const pendingReports = useRef(new Set<ReturnType<typeof setTimeout>>());
  const memory = useRef(FRESH_OFFSETS);
  const lastPlacement = useRef<Placement | null>(null);

  const report = useCallback((viewport: PrintViewport) => {
    const timer = setTimeout(() => {
      pendingReports.current.delete(timer);
      latest.current.onViewportComputed?.(viewport);
    }, 0);
    pendingReports.current.add(timer);
  }, []);

  useEffect(() => {
    const pending = pendingReports.current;
    return () => pending.forEach(clearTimeout);
  }, []);

  const { image, isImageLoaded, stage, savedViewport } = inputs;
  useLayoutEffect(() => {
    const current = latest.current;
    if (!image || !isImageLoaded) return;
    const placement = placeImage(
      image,
      current,
      offsetsToPlace(memory, current),
    );
    lastPlacement.current = placement;
    setImagePosition(placement.imagePosition);
    setImageSize(placement.imageSize);
    setPhotoWindow(placement.photoWindow);
    if (!current.isPreview) report(viewportReport(placement, current.pxPerMm));
  }, [
    image,
    isImageLoaded,
    stage.width,
    stage.height,
    inputs.pxPerMm,
    inputs.isPreview,
    inputs.frameName,
    inputs.previewFrameMm.width,
    inputs.previewFrameMm.height,
    inputs.photoMm.width,
    inputs.photoMm.height,
    inputs.matMm,
    inputs.matBoardName,
    savedViewport?.offsetX_mm,
    savedViewport?.offsetY_mm,
    report,
  ]);

  // A drag ended at a position already put back inside its limits.
  const endDrag = useCallback(
    (position: Point) => {
      const placed = lastPlacement.current;
      setImagePosition(position);
      if (!placed) return;
      const { pxPerMm, isPreview, savedViewport: held } = latest.current;
      const moved = { ...placed, imagePosition: position };
      lastPlacement.current = moved;
      const offsets = offsetsMmOf(
        position,
        placed.imageSize,
        placed.photoWindow,
        pxPerMm,
      );
      memory.current = { ...memory.current, offsets };
      if (!isPreview) report(viewportReport(moved, pxPerMm));
      else if (held)
        report({ ...held, offsetX_mm: offsets.x, offsetY_mm: offsets.y });
    },
    [report],
  );

  const clearPlacement = useCallback(() => {
    setImagePosition(ORIGIN);
    setImageSize(NO_SIZE);
  }, []);

  // The next placement centres the photo, wherever it was dragged.
  const forgetOffsets = useCallback(() => {
    memory.current = FRESH_OFFSETS;
  }, []);

  return {
    imagePosition,
    imageSize,
    photoWindow,
    setImagePosition,
    endDrag,
    clearPlacement,
    forgetOffsets,
  };
}
