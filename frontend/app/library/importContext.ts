// What the roads that bring photos in need of the panel, taken as it is when a batch starts.
import type { ShownPhotos } from "./duplicates";
import type { Photo } from "./photoRecord";
import { runImportPool } from "./importPool";
import type { PlaceholderItem } from "./usePlaceholders";

type Notify = (title: string, message?: string) => void;

export interface ImportContext {
  isMemoryMode: boolean;
  shownPhotos: ShownPhotos;
  addPlaceholders: (items: PlaceholderItem[]) => string[];
  removePlaceholder: (id: string) => void;
  removePlaceholderByKey: (key: string) => void;
  addPhotoToState: (photo: Photo) => void;
  uploadPhoto: (file: File) => Promise<Photo | null>;
  addPhotoToMemory: (file: File) => Promise<string | null>;
  showInfo: Notify;
  showError: Notify;
}

export interface BatchItem extends PlaceholderItem {
  run: () => Promise<boolean>;
}

// Shows a placeholder per item while the batch runs through the import pool, and reports the
// number that arrived.
export async function runBatch(
  context: ImportContext,
  items: BatchItem[],
): Promise<number> {
  const ids = context.addPlaceholders(items);
  const tasks = items.map((item, i) => async () => {
    try {
      return await item.run();
    } finally {
      context.removePlaceholder(ids[i]);
    }
  });
  const count = await runImportPool(tasks);
  if (count > 0) {
    context.showInfo(
      "Upload Complete",
      `Successfully uploaded ${count} photos.`,
    );
  }
  return count;
}
