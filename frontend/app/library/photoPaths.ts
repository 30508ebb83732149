// Names and extensions of the files offered to the library, and the paths of a shell drop.

export const ACCEPTED_PHOTO_EXTENSIONS = [
  "jpg",
  "jpeg",
  "png",
  "gif",
  "bmp",
  "webp",
  "tif",
  "tiff",
];

function lastSegment(path: string): string {
  return path.slice(
    Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")) + 1,
  );
}

export function photoBaseName(path: string): string {
  return lastSegment(path) || "unknown";
}

// The name a dropped or received file gets when it is read into the page.
export function droppedFileName(path: string): string {
  return lastSegment(path) || "unknown.jpg";
}

export function hasAcceptedExtension(path: string): boolean {
  const extension = path.slice(path.lastIndexOf(".") + 1).toLowerCase();
  return path.includes(".") && ACCEPTED_PHOTO_EXTENSIONS.includes(extension);
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null;

const texts = (value: unknown): string[] =>
  Array.isArray(value)
    ? value.filter((item): item is string => typeof item === "string")
    : [];

// The dropped paths, whichever shape the drop event's payload has.
export function extractDroppedPaths(payload: unknown): string[] {
  if (Array.isArray(payload)) return texts(payload);
  if (!isRecord(payload)) return [];
  for (const key of ["files", "paths", "file_paths"]) {
    if (Array.isArray(payload[key])) return texts(payload[key]);
  }
  return Object.values(payload).filter(
    (value): value is string => typeof value === "string",
  );
}
