// After the library could be listed again, the photos kept in memory meanwhile go into it, so
// that nothing added while it was unusable is lost. A photo the library already shows (same name
// and size) is not sent again; a photo that fails stays in memory.
import { indexShownPhotos } from "./duplicates";
import {
  REFUSAL_REASONS,
  runBatch,
  type ImportContext,
  type Refusal,
} from "./importContext";
import type { LibraryPhoto } from "./libraryPhoto";
import { uploadRequestOf } from "./usePhotoLibrary";

export interface MemoryTransfer {
  context: ImportContext;
  kept: LibraryPhoto[];
  listed: LibraryPhoto[];
  removeMemoryPhoto: (id: string) => void;
}

async function moveToLibrary(
  { context, removeMemoryPhoto }: MemoryTransfer,
  photo: LibraryPhoto,
): Promise<true | string> {
  const request = uploadRequestOf(
    photo.name,
    photo.dataUrl,
    photo.format ?? "jpeg",
  );
  const result = await context.uploadPhoto(request);
  if ("failure" in result) return result.failure;
  context.addPhotoToState(result.photo);
  removeMemoryPhoto(photo.id);
  return true;
}

export async function importKeptPhotos(transfer: MemoryTransfer) {
  const shown = indexShownPhotos(transfer.listed);
  const isListed = (photo: LibraryPhoto) =>
    shown.get(photo.name.toLowerCase())?.has(photo.file_size ?? -1) ?? false;
  const refused: Refusal[] = [];
  for (const photo of transfer.kept.filter(isListed)) {
    refused.push({ name: photo.name, reason: REFUSAL_REASONS.duplicate });
    transfer.removeMemoryPhoto(photo.id);
  }
  const items = transfer.kept
    .filter((photo) => !isListed(photo))
    .map((photo) => ({
      key: photo.id,
      name: photo.name,
      run: () => moveToLibrary(transfer, photo),
    }));
  if (items.length === 0 && refused.length === 0) return;
  await runBatch(transfer.context, items, refused, "library");
}
