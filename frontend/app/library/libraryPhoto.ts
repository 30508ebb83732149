// The front end's one photo record and the edits that the print replays on the stored original.

export interface PhotoAdjustments {
  brightness: number;
  contrast: number;
  saturation: number;
}

// Fractions (0 to 1) of the photo's sides from its top-left corner; `rotate` in degrees.
export interface CropRect {
  x: number;
  y: number;
  width: number;
  height: number;
  rotate: number;
  rotated: boolean;
}

export interface OperationState {
  adjustments: PhotoAdjustments;
  rotation: number;
  autoEnhance: boolean;
  cropRect?: CropRect;
  // Every crop in the order it was made, each measured on the result of the one before (a
  // second crop is cut from the first one's result); the last one is `cropRect`. The print
  // replays them all on the original file, so that it shows what the editor shows.
  cropSteps?: CropRect[];
}

export const DEFAULT_OPERATION_STATE: Readonly<OperationState> = Object.freeze({
  adjustments: Object.freeze({ brightness: 0, contrast: 0, saturation: 0 }),
  rotation: 0,
  autoEnhance: false,
});

// Every record gets an edit record of its own, so that editing one copy never reaches another.
export function freshOperationState(): OperationState {
  return {
    adjustments: { ...DEFAULT_OPERATION_STATE.adjustments },
    rotation: DEFAULT_OPERATION_STATE.rotation,
    autoEnhance: DEFAULT_OPERATION_STATE.autoEnhance,
  };
}

export interface LibraryPhoto {
  id: string;
  name: string;
  dataUrl: string;
  originalDataUrl: string;
  thumbnailDataUrl: string;
  operationState: OperationState;
  isPlaceholder?: boolean;
  file_size?: number;
  upload_time?: string;
  last_selected_time?: string | null;
  print_count?: number;
  last_print_time?: string | null;
  print_score?: number | null;
  width?: number | null;
  height?: number | null;
  format?: string;
  file_path?: string;
  thumbnail_path?: string;
}
