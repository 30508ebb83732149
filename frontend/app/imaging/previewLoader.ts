// Chooses the image the editor works on for the selected photo, checks that the web view can
// decode it, and checks the frame and mat selection against each other first.
import { thumbnailCache } from "../library/thumbnailCache";
import { displayableUrl, loadImageElement } from "./canvasImages";

const MM_PER_INCH = 25.4;

export interface PreviewPhoto {
  dataUrl?: string;
  thumbnail_path?: string;
}

export interface PreviewRequest {
  photo: PreviewPhoto;
  selectedFrameSize?: { width_mm: number; height_mm: number } | null;
  selectedMatBoard?: unknown;
  selectedMatWidth?: number | null;
}

export interface PreviewResult {
  success: boolean;
  imageUrl?: string;
  error?: string;
}

const isGiven = (value: unknown) => value !== undefined && value !== null;

export const MAT_TOO_LARGE =
  "Mat Width is too large for the selected Frame Size";

// A mat of half the frame's width or height or more leaves no opening for the photo.
export function isMatTooLarge(
  frame: PreviewRequest["selectedFrameSize"],
  matBoard: unknown,
  matWidth: number | null | undefined,
): boolean {
  if (!frame || !isGiven(matBoard) || typeof matWidth !== "number")
    return false;
  if (!(matWidth > 0)) return false;
  const doubled = 2 * matWidth * MM_PER_INCH;
  return doubled >= frame.width_mm || doubled >= frame.height_mm;
}

export function validatePreviewSettings(request: PreviewRequest): string[] {
  const errors: string[] = [];
  const frame = request.selectedFrameSize;
  const matWidth = request.selectedMatWidth;
  if (frame && (frame.width_mm <= 0 || frame.height_mm <= 0)) {
    errors.push("Invalid Frame Size dimensions");
  }
  if (
    isGiven(matWidth) &&
    (!Number.isFinite(matWidth) || (matWidth as number) < 0)
  ) {
    errors.push("Mat Width must be a valid number >= 0");
  }
  if (isMatTooLarge(frame, request.selectedMatBoard, matWidth)) {
    errors.push(MAT_TOO_LARGE);
  }
  return errors;
}

async function chooseSource(photo: PreviewPhoto): Promise<string | null> {
  if (photo.dataUrl) return photo.dataUrl;
  if (photo.thumbnail_path)
    return thumbnailCache.getThumbnailFromFile(photo.thumbnail_path);
  return null;
}

function decodeFailure(photo: PreviewPhoto, source: string | null): string {
  if (source?.startsWith("data:") || photo.dataUrl?.startsWith("data:")) {
    return "Image data is corrupted or in an unsupported format";
  }
  if (photo.thumbnail_path) {
    return "Thumbnail file is corrupted, missing, or in an unsupported format";
  }
  return "No valid image data available";
}

export async function loadPreviewImage(
  request: PreviewRequest,
): Promise<PreviewResult> {
  const errors = validatePreviewSettings(request);
  if (errors.length > 0) return { success: false, error: errors.join("; ") };
  const source = await chooseSource(request.photo);
  try {
    if (!source) throw new Error("No image source");
    const shown = await displayableUrl(source);
    await loadImageElement(shown);
    return { success: true, imageUrl: shown };
  } catch (event) {
    console.error("Preview Load: Failed to load image:", event);
    return { success: false, error: decodeFailure(request.photo, source) };
  }
}
