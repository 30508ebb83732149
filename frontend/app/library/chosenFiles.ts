// Photos picked in the page's own file chooser: uploaded to the library, or kept in memory
// while the library cannot be used.
import { isShownFile } from "./duplicates";
import { runBatch, type ImportContext } from "./importContext";

function reportDuplicates(context: ImportContext, duplicates: File[]): void {
  if (duplicates.length === 1) {
    context.showInfo(
      "Duplicate Photo",
      `Photo "${duplicates[0].name}" already exists and was skipped.`,
    );
  } else if (duplicates.length > 1) {
    context.showInfo(
      "Duplicate Photos",
      `${duplicates.length} duplicate photos were skipped.`,
    );
  }
}

function adderFor(context: ImportContext): (file: File) => Promise<boolean> {
  if (context.isMemoryMode) {
    return async (file) => (await context.addPhotoToMemory(file)) !== null;
  }
  return async (file) => {
    const photo = await context.uploadPhoto(file);
    if (!photo) return false;
    if (photo.id) context.addPhotoToState(photo);
    return true;
  };
}

export async function addChosenFiles(
  context: ImportContext,
  files: File[],
): Promise<void> {
  const images = files.filter((file) => file.type.startsWith("image/"));
  if (images.length === 0) {
    context.showError(
      "No valid image files",
      "Please select image files only.",
    );
    return;
  }
  const isDuplicate = (file: File) => isShownFile(context.shownPhotos, file);
  reportDuplicates(context, images.filter(isDuplicate));
  const fresh = images.filter((file) => !isDuplicate(file));
  if (fresh.length === 0) return;
  const add = adderFor(context);
  await runBatch(
    context,
    fresh.map((file) => ({
      key: file.name,
      name: file.name,
      run: async () => {
        if (await add(file)) return true;
        context.showError("Upload Failed", `Failed to upload ${file.name}`);
        return false;
      },
    })),
  );
}
