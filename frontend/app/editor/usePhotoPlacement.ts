// Places the loaded photo over its window whenever the geometry changes, and reports the window
// to the home page on the next turn of the event loop, never within the placement.
import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
} from "react";
import {
  placeImage,
  viewportReport,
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
  savedViewport: PrintViewport | null | undefined;
  onViewportComputed: ((viewport: PrintViewport) => void) | undefined;
}

export function usePhotoPlacement(inputs: PlacementInputs) {
  const [imagePosition, setImagePosition] = useState<Point>(ORIGIN);
  const [imageSize, setImageSize] = useState<Size>(NO_SIZE);
  const [photoWindow, setPhotoWindow] = useState<Rect>(NO_WINDOW);
  const latest = useRef(inputs);
  latest.current = inputs;
  const pendingReports = useRef(new Set<ReturnType<typeof setTimeout>>());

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
    const placement = placeImage(image, current, current.savedViewport);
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

  const clearPlacement = useCallback(() => {
    setImagePosition(ORIGIN);
    setImageSize(NO_SIZE);
  }, []);

  return {
    imagePosition,
    imageSize,
    photoWindow,
    setImagePosition,
    clearPlacement,
  };
}
