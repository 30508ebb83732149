// Whether a photo offered to the library is one it already shows. A name alone does not say so:
// cameras restart their numbering, so two different IMG_0001.JPG from two folders are common. A
// photo is taken for one already shown only when a shown photo has its name (in any case) and
// its byte size.
import { invoke } from "../shell/bridge";
import { photoBaseName } from "./photoPaths";

// The byte sizes of the shown photos, by lower-cased name.
export type ShownPhotos = ReadonlyMap<string, ReadonlySet<number>>;

export function indexShownPhotos(
  photos: { name: string; file_size?: number }[],
): ShownPhotos {
  const index = new Map<string, Set<number>>();
  for (const { name, file_size } of photos) {
    if (file_size === undefined) continue;
    const key = name.toLowerCase();
    index.set(key, (index.get(key) ?? new Set()).add(file_size));
  }
  return index;
}

export function isShownFile(shown: ShownPhotos, file: File): boolean {
  return shown.get(file.name.toLowerCase())?.has(file.size) ?? false;
}

interface FileMetadata {
  size_bytes: number;
  exists: boolean;
}

// The file's size is asked only for a name that is shown. A path whose size cannot be read is
// not a duplicate: its import then says what is wrong with it.
async function isShownPath(shown: ShownPhotos, path: string): Promise<boolean> {
  const sizes = shown.get(photoBaseName(path).toLowerCase());
  if (!sizes) return false;
  try {
    const metadata = await invoke<FileMetadata>("get_file_metadata", {
      filePath: path,
    });
    return metadata.exists && sizes.has(metadata.size_bytes);
  } catch {
    return false;
  }
}

// The paths that are not shown yet, in their order.
export async function newPaths(
  shown: ShownPhotos,
  paths: string[],
): Promise<string[]> {
  const shownFlags = await Promise.all(
    paths.map((path) => isShownPath(shown, path)),
  );
  return paths.filter((_, i) => !shownFlags[i]);
}
