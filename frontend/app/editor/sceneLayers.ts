// What is drawn around the photo: its clip in the print preview, the mat, and the frame's marks.
import { matShapes } from "./matShapes";
import { isEmptyRect, type Rect } from "./photoPlacement";
import { previewMarks } from "./previewMarks";
import type { Size } from "./stageGeometry";

export interface SceneLayerInputs {
  stage: Size;
  pxPerMm: number;
  isPreview: boolean;
  hasSavedViewport: boolean;
  photoWindow: Rect;
  matMm: number;
  matColor: string | undefined;
  photoMm: Size;
  // The frame the user chose, and the frame passed (the paper in the print preview).
  originalFrameMm: Size | null;
  frameMm: Size;
}

export function sceneLayers(inputs: SceneLayerInputs) {
  const { stage, pxPerMm, isPreview, photoWindow, matMm, matColor } = inputs;
  return {
    clip:
      isPreview && inputs.hasSavedViewport && !isEmptyRect(photoWindow)
        ? photoWindow
        : null,
    mat:
      matColor !== undefined && matMm > 0
        ? { color: matColor, shapes: matShapes(stage, matMm * pxPerMm) }
        : null,
    marks:
      isPreview && inputs.originalFrameMm
        ? previewMarks({
            photoMm: inputs.photoMm,
            frameMm: inputs.originalFrameMm,
            paperMm: inputs.frameMm,
            photoWindow,
            stage,
            pxPerMm,
          })
        : null,
  };
}
