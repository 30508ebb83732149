// Picks the picture of a photo that the editor can show at once, without asking the shell.
import type { LibraryPhoto } from "../library/libraryPhoto";

type PhotoSources = Partial<
  Pick<LibraryPhoto, "dataUrl" | "thumbnailDataUrl" | "originalDataUrl">
>;

const isDataUrl = (value: unknown): value is string =>
  typeof value === "string" && value.startsWith("data:");

// The edited picture first, then the thumbnail, then the original; null when none is a data URL.
export function getBestImageSource(
  photo: PhotoSources | null | undefined,
): string | null {
  if (!photo) return null;
  const sources = [
    photo.dataUrl,
    photo.thumbnailDataUrl,
    photo.originalDataUrl,
  ];
  return sources.find(isDataUrl) ?? null;
}
