// Photos named by local paths: the native file dialog and files dropped onto the window.
import { invoke } from "../shell/bridge";
import { newPaths } from "./duplicates";
import { failureReason } from "./failureReason";
import { readPathAsFile } from "./fileReading";
import {
  REFUSAL_REASONS,
  runBatch,
  type ImportContext,
  type Refusal,
} from "./importContext";
import type { Photo } from "./photoRecord";
import {
  droppedFileName,
  hasAcceptedExtension,
  photoBaseName,
} from "./photoPaths";

export async function importPathIntoLibrary(
  context: ImportContext,
  path: string,
): Promise<true | string> {
  try {
    const photo = await invoke<Photo>("import_photo_from_path", {
      filePath: path,
    });
    context.addPhotoToState(photo);
    return true;
  } catch (error) {
    console.error("Failed to import photo:", path, error);
    return failureReason(error);
  }
}

// Reads the file at the path into the photos kept in memory; `failureLine` heads the console
// line of a failure.
async function addPathToMemory(
  context: ImportContext,
  path: string,
  failureLine: string,
): Promise<true | string> {
  try {
    const file = await readPathAsFile(path, droppedFileName(path));
    if ((await context.addPhotoToMemory(file)) !== null) return true;
    return "could not be read";
  } catch (error) {
    console.error(failureLine, path, error);
    return failureReason(error);
  }
}

// Where a batch of paths goes: into the library, or into memory while the library cannot be
// used.
function pathAdder(context: ImportContext, memoryFailureLine: string) {
  return context.isMemoryMode
    ? (path: string) => addPathToMemory(context, path, memoryFailureLine)
    : (path: string) => importPathIntoLibrary(context, path);
}

interface SortedPaths {
  fresh: string[];
  refused: Refusal[];
  duplicates: number;
}

// The paths to import, and the others with the reason each is turned away.
async function sortPaths(
  context: ImportContext,
  paths: string[],
): Promise<SortedPaths> {
  const sorted: SortedPaths = { fresh: [], refused: [], duplicates: 0 };
  const accepted = paths.filter(hasAcceptedExtension);
  const fresh = new Set(await newPaths(context.shownPhotos, accepted));
  for (const path of paths) {
    const name = photoBaseName(path);
    if (!hasAcceptedExtension(path)) {
      sorted.refused.push({ name, reason: REFUSAL_REASONS.unsupported });
    } else if (!fresh.has(path)) {
      sorted.refused.push({ name, reason: REFUSAL_REASONS.duplicate });
      sorted.duplicates += 1;
    } else {
      sorted.fresh.push(path);
    }
  }
  return sorted;
}

const asItems = (
  paths: string[],
  run: (path: string) => Promise<true | string>,
) =>
  paths.map((path) => ({
    key: path,
    name: photoBaseName(path),
    run: () => run(path),
  }));

// Add Photos: resolves false when the dialog gave no paths, so that the page's own chooser opens.
// While the library cannot be used the photos are kept in memory, as drops are.
export async function addPhotosFromDialog(
  context: ImportContext,
): Promise<boolean> {
  let answer: unknown;
  try {
    answer = await invoke("select_photo_files");
  } catch {
    return false;
  }
  if (!Array.isArray(answer) || answer.length === 0) return false;
  const paths = answer.filter(
    (path): path is string => typeof path === "string",
  );
  const { fresh, refused, duplicates } = await sortPaths(context, paths);
  if (fresh.length === 0 && duplicates > 0 && duplicates === refused.length) {
    context.showInfo("Duplicate Photos", "All selected photos already exist.");
    return true;
  }
  const add = pathAdder(context, "Failed to add photo to memory:");
  await runBatch(context, asItems(fresh, add), refused);
  return true;
}

// A drop goes where Add Photos goes.
export async function addDroppedPaths(
  context: ImportContext,
  paths: string[],
): Promise<void> {
  try {
    const { fresh, refused } = await sortPaths(context, paths);
    const add = pathAdder(context, "Failed to process dropped file:");
    await runBatch(context, asItems(fresh, add), refused);
  } catch {
    context.showError("Upload Failed", "Failed to process dropped files");
  }
}
