// Everything the stage shows for one photo: its size, the loaded picture and its placement, the
// mat and the preview marks, the hiding while a picture is prepared, and reset requests.
import { useEffect, useRef, useState } from "react";
import type { useImageProcessing } from "../imaging/useImageProcessing";
import type { CanvasAreaProps } from "./CanvasArea";
import {
  clampImageDrag,
  dragLimits,
  matWidthMm,
  type Point,
} from "./photoPlacement";
import { sceneLayers } from "./sceneLayers";
import {
  isPrintPreview,
  isShapeMismatch,
  type ZoomChoice,
} from "./stageGeometry";
import { useCanvasImage } from "./useCanvasImage";
import { useCanvasReset } from "./useCanvasReset";
import { useDelayedAdjustments } from "./useDelayedAdjustments";
import { usePhotoPlacement } from "./usePhotoPlacement";
import { useVeil } from "./useVeil";
import { useStageSize } from "./useStageSize";

export const REVEAL_DELAY_MS = 300;

type Processing = ReturnType<typeof useImageProcessing>;

export function useCanvasScene(
  props: CanvasAreaProps,
  zoom: ZoomChoice,
  processing: Processing,
) {
  const {
    selectedPhoto: photo,
    printSettings,
    selectedFrameSize: frame,
  } = props;
  const hasPhoto = photo !== null;
  const [isLandscapeMode, setIsLandscapeMode] = useState(false);
  // The home page sizes the print from the frame as it is shown, so it hears of every turn in
  // the same update that turns the stage, whether the editing view or the paper is shown.
  const turnFrame = (isTurned: boolean) => {
    setIsLandscapeMode(isTurned);
    props.onFrameTurnChange?.(isTurned);
  };
  const veil = useVeil(hasPhoto);
  const { setVeiled } = veil;
  const areaRef = useRef<HTMLDivElement>(null);
  const isPreview = isPrintPreview(frame);
  // A picture's shape turns the frame the user chose, never the paper shown in its place.
  const chosenFrame = isPreview ? (props.originalFrameSize ?? null) : frame;
  const { stageSize, pxPerMm } = useStageSize(
    {
      frame,
      zoom,
      isLandscapeMode,
      orientation: printSettings.orientation,
      paperWidthMm: printSettings.paper_width_mm,
      paperHeightMm: printSettings.paper_height_mm,
    },
    hasPhoto,
    areaRef,
  );

  const reveal = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(reveal.current), []);
  const picture = useCanvasImage(
    photo,
    processing.processedImageUrl,
    processing.isImageLibraryReady,
    {
      onCleared: () => setVeiled(false),
      onFailed: () => setVeiled(false),
      onLoaded: (image) => {
        if (chosenFrame && isShapeMismatch(image, chosenFrame)) turnFrame(true);
        clearTimeout(reveal.current);
        reveal.current = setTimeout(() => setVeiled(false), REVEAL_DELAY_MS);
      },
    },
  );

  const matMm = matWidthMm(props.selectedMatBoard, props.selectedMatWidth);
  const photoMm = {
    width: printSettings.photo_width_mm ?? 0,
    height: printSettings.photo_height_mm ?? 0,
  };
  const frameMm = {
    width: frame?.width_mm ?? 0,
    height: frame?.height_mm ?? 0,
  };
  const placement = usePhotoPlacement({
    stage: stageSize,
    pxPerMm,
    isPreview,
    previewFrameMm: frameMm,
    photoMm,
    matMm,
    image: picture.loadedImage,
    isImageLoaded: picture.isImageLoaded,
    frameName: frame?.name,
    matBoardName: props.selectedMatBoard?.name,
    isLandscapeMode,
    savedViewport: props.savedViewport,
    onViewportComputed: props.onViewportComputed,
  });

  useCanvasReset(
    props.shouldResetCanvas ?? false,
    {
      hasPhoto,
      begin: () => {
        picture.setIsImageLoaded(false);
        setVeiled(true);
        placement.clearPlacement();
      },
      finish: () => {
        if (picture.loadedImage) picture.setIsImageLoaded(true);
        setVeiled(false);
      },
      complete: () => props.onCanvasResetComplete?.(),
    },
    [
      photo,
      frame?.name,
      frame?.width_mm,
      frame?.height_mm,
      props.selectedMatBoard,
      props.selectedMatWidth,
      stageSize.width,
      stageSize.height,
      pxPerMm,
      picture.loadedImage,
    ],
  );

  useDelayedAdjustments(
    hasPhoto && processing.isImageLibraryReady,
    printSettings,
    processing.applyAdjustments,
    [photo?.id, photo?.dataUrl],
  );

  const { photoWindow, imageSize } = placement;
  const dropPhoto = (position: Point): Point => {
    const limits = dragLimits({
      stage: stageSize,
      photoWindow,
      isPreview,
      hasSavedViewport: Boolean(props.savedViewport),
      matPx: matMm * pxPerMm,
    });
    const clamped = clampImageDrag(position, imageSize, limits);
    placement.endDrag(clamped);
    return clamped;
  };

  const original = props.originalFrameSize;
  const layers = sceneLayers({
    stage: stageSize,
    pxPerMm,
    isPreview,
    hasSavedViewport: Boolean(props.savedViewport),
    photoWindow,
    matMm,
    matColor: props.selectedMatBoard?.color,
    photoMm,
    originalFrameMm: original
      ? { width: original.width_mm, height: original.height_mm }
      : null,
    frameMm,
  });
  return {
    ...veil,
    areaRef,
    hasPhoto,
    stageSize,
    isLandscapeMode,
    turnFrame,
    recentre: placement.forgetOffsets,
    isImageLoaded: picture.isImageLoaded,
    setIsImageLoaded: picture.setIsImageLoaded,
    photo:
      picture.loadedImage && picture.isImageLoaded
        ? {
            image: picture.loadedImage,
            position: placement.imagePosition,
            size: imageSize,
            clip: layers.clip,
            onMove: placement.setImagePosition,
            onDrop: dropPhoto,
          }
        : null,
    mat: layers.mat,
    marks: layers.marks,
  };
}

export type CanvasScene = ReturnType<typeof useCanvasScene>;
