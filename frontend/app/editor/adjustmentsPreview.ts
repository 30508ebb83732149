// The adjustments dialog's pictures: a reduced working copy of the photo, and that copy shown
// with the slider values, always computed afresh from the unadjusted copy.
import { matFromImage, matToDataURL } from "../imaging/canvasImages";
import { release, type Mat } from "../imaging/cv";
import { isImageLibraryAvailable } from "../imaging/imageLibrary";
import {
  applyImageAdjustments,
  resizeToMaxSide,
} from "../imaging/imageOperations";
import type { PhotoAdjustments } from "../library/libraryPhoto";

export const WORKING_COPY_MAX_SIDE = 1024;
const JPEG = "image/jpeg";
const JPEG_QUALITY = 0.9;

export interface WorkingCopy {
  decoded: Mat;
  working: Mat;
}

export function makeWorkingCopy(image: HTMLImageElement): WorkingCopy {
  const decoded = matFromImage(image);
  try {
    return {
      decoded,
      working: resizeToMaxSide(decoded, WORKING_COPY_MAX_SIDE),
    };
  } catch (error) {
    release(decoded);
    throw error;
  }
}

export function releaseWorkingCopy(copy: WorkingCopy | null): void {
  if (copy) release(copy.decoded, copy.working);
}

const encode = (mat: Mat) => matToDataURL(mat, JPEG, JPEG_QUALITY);

// A picture for the preview, or the fallback with a console line when it cannot be made.
function shownOrFallback(
  make: () => string,
  failure: string,
  fallback: string,
): string {
  try {
    return make();
  } catch (error) {
    console.error(failure, error);
    return fallback;
  }
}

const isNeutral = (values: PhotoAdjustments) =>
  values.brightness === 0 && values.contrast === 0 && values.saturation === 0;

function encodeAdjusted(working: Mat, values: PhotoAdjustments): string {
  const adjusted = applyImageAdjustments(working, values);
  try {
    return encode(adjusted);
  } finally {
    release(adjusted);
  }
}

export function adjustedPreview(
  working: Mat | null,
  values: PhotoAdjustments,
  fallback: string,
): string {
  if (!working || !isImageLibraryAvailable()) return fallback;
  if (isNeutral(values)) {
    return shownOrFallback(
      () => encode(working),
      "AdjustmentsModal: Error displaying original thumbnail:",
      fallback,
    );
  }
  return shownOrFallback(
    () => encodeAdjusted(working, values),
    "AdjustmentsModal: Error during adjustment processing:",
    fallback,
  );
}

export function unadjustedPreview(
  working: Mat | null,
  fallback: string,
): string {
  if (!working) return fallback;
  return shownOrFallback(
    () => encode(working),
    "Failed to reset preview:",
    fallback,
  );
}

// The working copy of a loaded picture and its first preview; the fallback when the image
// library cannot take the picture.
export function workingCopyOf(
  image: HTMLImageElement,
  fallback: string,
): { copy: WorkingCopy | null; preview: string } {
  if (!isImageLibraryAvailable()) return { copy: null, preview: fallback };
  let copy: WorkingCopy | null = null;
  try {
    copy = makeWorkingCopy(image);
    return { copy, preview: encode(copy.working) };
  } catch (error) {
    releaseWorkingCopy(copy);
    console.error("Failed to load image to Image Library:", error);
    return { copy: null, preview: fallback };
  }
}
