// The picture the canvas shows for a photo: the hook's processed image, else the photo's own.
import type { LibraryPhoto } from "../library/libraryPhoto";
import { getBestImageSource } from "./imageSources";

export const isDataUrl = (value: unknown): value is string =>
  typeof value === "string" && value.trim() !== "" && value.startsWith("data:");

export function canvasImageSource(
  photo: LibraryPhoto,
  processedImageUrl: string | null,
): string | null {
  if (processedImageUrl) return processedImageUrl;
  if (isDataUrl(photo.dataUrl)) return photo.dataUrl;
  return getBestImageSource(photo) ?? null;
}
