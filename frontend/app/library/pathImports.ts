// Photos named by local paths: the native file dialog and files dropped onto the window.
import { invoke } from "../shell/bridge";
import { readPathAsFile } from "./fileReading";
import { newPaths } from "./duplicates";
import { runBatch, type ImportContext } from "./importContext";
import type { Photo } from "./photoRecord";
import {
  droppedFileName,
  hasAcceptedExtension,
  photoBaseName,
} from "./photoPaths";

export async function importPathIntoLibrary(
  context: ImportContext,
  path: string,
): Promise<boolean> {
  try {
    const photo = await invoke<Photo>("import_photo_from_path", {
      filePath: path,
    });
    context.addPhotoToState(photo);
    return true;
  } catch (error) {
    console.error("Failed to import photo:", path, error);
    return false;
  }
}

async function addDroppedFileToMemory(
  context: ImportContext,
  path: string,
): Promise<boolean> {
  try {
    const file = await readPathAsFile(path, droppedFileName(path));
    return (await context.addPhotoToMemory(file)) !== null;
  } catch (error) {
    console.error("Failed to process dropped file:", path, error);
    return false;
  }
}

const asItems = (paths: string[], run: (path: string) => Promise<boolean>) =>
  paths.map((path) => ({
    key: path,
    name: photoBaseName(path),
    run: () => run(path),
  }));

// Add Photos: resolves false when the dialog gave no paths, so that the page's own chooser opens.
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
  const accepted = answer.filter(
    (path): path is string =>
      typeof path === "string" && hasAcceptedExtension(path),
  );
  if (accepted.length === 0) return true;
  const fresh = await newPaths(context.shownPhotos, accepted);
  if (fresh.length === 0) {
    context.showInfo("Duplicate Photos", "All selected photos already exist.");
    return true;
  }
  await runBatch(
    context,
    asItems(fresh, (path) => importPathIntoLibrary(context, path)),
  );
  return true;
}

// A drop goes to the library, or into memory while the library cannot be used.
export async function addDroppedPaths(
  context: ImportContext,
  paths: string[],
): Promise<void> {
  try {
    const fresh = await newPaths(
      context.shownPhotos,
      paths.filter(hasAcceptedExtension),
    );
    if (fresh.length === 0) return;
    const add = context.isMemoryMode
      ? addDroppedFileToMemory
      : importPathIntoLibrary;
    await runBatch(
      context,
      asItems(fresh, (path) => add(context, path)),
    );
  } catch {
    context.showError("Upload Failed", "Failed to process dropped files");
  }
}
