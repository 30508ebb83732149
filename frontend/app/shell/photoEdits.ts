import type { PrintSettings } from "../print/printSettings";
import {
  freshOperationState,
  type CropRect,
  type LibraryPhoto,
  type PhotoAdjustments,
} from "../library/libraryPhoto";
import { thumbnailCache } from "../library/thumbnailCache";
import { withCropAppended } from "../print/cropHistory";

const isDataUrl = (text: string | undefined) =>
  typeof text === "string" && text.trim() !== "" && text.startsWith("data:");

// The selected copy needs an image the canvas can show: its thumbnail unless it already has one.
export async function ensurePhotoDataUrl(
  photo: LibraryPhoto,
): Promise<LibraryPhoto> {
  if (isDataUrl(photo.dataUrl) || !photo.thumbnail_path) return photo;
  try {
    const dataUrl = await thumbnailCache.getThumbnailFromFile(
      photo.thumbnail_path,
    );
    if (!dataUrl) {
      console.warn(
        "HomePage: Failed to load thumbnail, returning photo without dataUrl",
      );
      return photo;
    }
    return { ...photo, dataUrl };
  } catch {
    // The canvas shows its own message for a photo without an image.
    return photo;
  }
}

export const isCropDataUrl = isDataUrl;

export function withAdjustments(
  photo: LibraryPhoto,
  adjustments: PhotoAdjustments,
): LibraryPhoto {
  const state = photo.operationState ?? freshOperationState();
  return {
    ...photo,
    operationState: { ...state, adjustments: { ...adjustments } },
  };
}

// Whether the print replays Auto Enhance; an equal photo is kept as it is.
export function withAutoEnhance(
  photo: LibraryPhoto,
  autoEnhance: boolean,
): LibraryPhoto {
  const state = photo.operationState ?? freshOperationState();
  if (state.autoEnhance === autoEnhance) return photo;
  return { ...photo, operationState: { ...state, autoEnhance } };
}

export function withCrop(
  photo: LibraryPhoto,
  dataUrl: string,
  cropRect: CropRect,
): LibraryPhoto {
  return {
    ...photo,
    dataUrl,
    operationState: withCropAppended(photo.operationState, cropRect),
  };
}

export function withoutEdits(photo: LibraryPhoto): LibraryPhoto {
  return { ...photo, dataUrl: "", operationState: freshOperationState() };
}

// The record's three adjustment fields show the selected photo's; an equal record is kept as
// it is so that nothing downstream sees a change.
export function settingsWithAdjustments(
  settings: PrintSettings,
  adjustments: PhotoAdjustments,
): PrintSettings {
  const same =
    settings.brightness === adjustments.brightness &&
    settings.contrast === adjustments.contrast &&
    settings.saturation === adjustments.saturation;
  if (same) return settings;
  return {
    ...settings,
    brightness: adjustments.brightness,
    contrast: adjustments.contrast,
    saturation: adjustments.saturation,
  };
}
