// What the roads that bring photos in need of the library, taken as it is when a batch starts,
// and the batch itself: placeholders while it runs, then one report of what arrived and one of
// what did not.
import type { ShownPhotos } from "./duplicates";
import type { UploadRequest, UploadResult } from "./usePhotoLibrary";
import type { Photo } from "./photoRecord";
import { cutAtWord } from "../ui/textCut";
import { runImportPool } from "./importPool";
import type { PlaceholderItem } from "./usePlaceholders";

type Notify = (title: string, message?: string) => void;

export interface ImportContext {
  isMemoryMode: boolean;
  // The mode as it is now, while a batch that started in another one may still be running.
  isMemoryModeNow: () => boolean;
  shownPhotos: ShownPhotos;
  addPlaceholders: (items: PlaceholderItem[]) => string[];
  removePlaceholder: (id: string) => void;
  removePlaceholderByKey: (key: string) => void;
  addPhotoToState: (photo: Photo) => void;
  uploadPhoto: (photo: File | UploadRequest) => Promise<UploadResult>;
  addPhotoToMemory: (file: File) => Promise<string | null>;
  showInfo: Notify;
  showError: Notify;
}

// A file that was not added, with the reason in a few words.
export interface Refusal {
  name: string;
  reason: string;
}

export const REFUSAL_REASONS = {
  unsupported: "not a supported photo type",
  duplicate: "already in the library",
  notImage: "not an image file",
} as const;

// An item ends added (true) or refused with its reason.
export interface BatchItem extends PlaceholderItem {
  run: () => Promise<true | string>;
}

const REFUSALS_NAMED = 3;
const REASON_LENGTH = 80;

export const photoCount = (count: number) =>
  count === 1 ? "1 photo" : `${count} photos`;

// The first line of a reason, cut short enough for a notification.
function oneLine(reason: string): string {
  const line = reason.split("\n")[0].trim();
  return cutAtWord(line, REASON_LENGTH);
}

export function refusalMessage(refusals: Refusal[]): string {
  const count = refusals.length;
  const lines = refusals
    .slice(0, REFUSALS_NAMED)
    .map((refusal) => `${refusal.name}: ${oneLine(refusal.reason)}`);
  if (count > REFUSALS_NAMED) lines.push(`and ${count - REFUSALS_NAMED} more`);
  const verb = count === 1 ? "was" : "were";
  return [`${photoCount(count)} ${verb} not added:`, ...lines].join("\n");
}

function reportRefusals(context: ImportContext, refusals: Refusal[]): void {
  if (refusals.length === 0) return;
  const title = refusals.length === 1 ? "Photo Not Added" : "Photos Not Added";
  context.showError(title, refusalMessage(refusals));
}

// Where the items of a batch go: the library's list, or the photos kept in memory.
export type Destination = "library" | "memory";

// Runs the items through the import pool behind one placeholder each; `refused` are the files
// turned away before the batch, reported together with the items that fail. The arrivals are
// announced only when the panel shows the list they went to.
export async function runBatch(
  context: ImportContext,
  items: BatchItem[],
  refused: Refusal[] = [],
  into: Destination = context.isMemoryMode ? "memory" : "library",
): Promise<number> {
  const refusals = [...refused];
  const ids = context.addPlaceholders(items);
  const tasks = items.map((item, i) => async () => {
    try {
      const outcome = await item.run();
      if (outcome === true) return true;
      refusals.push({ name: item.name, reason: outcome });
      return false;
    } finally {
      context.removePlaceholder(ids[i]);
    }
  });
  const count = await runImportPool(tasks);
  const isShown = context.isMemoryModeNow() === (into === "memory");
  if (count > 0 && isShown) {
    context.showInfo(
      "Upload Complete",
      `Successfully uploaded ${photoCount(count)}.`,
    );
  }
  reportRefusals(context, refusals);
  return count;
}
