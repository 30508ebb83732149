// Photos picked in the page's own file chooser: uploaded to the library, or kept in memory
// while the library cannot be used.
import { isShownFile } from "./duplicates";
import { REFUSAL_REASONS, runBatch, type ImportContext } from "./importContext";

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

function adderFor(
  context: ImportContext,
): (file: File) => Promise<true | string> {
  if (context.isMemoryMode) {
    return async (file) =>
      (await context.addPhotoToMemory(file)) !== null || "could not be read";
  }
  return async (file) => {
    const result = await context.uploadPhoto(file);
    if ("failure" in result) return result.failure;
    if (result.photo.id) context.addPhotoToState(result.photo);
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
  const notImages = files
    .filter((file) => !images.includes(file))
    .map((file) => ({ name: file.name, reason: REFUSAL_REASONS.notImage }));
  if (fresh.length === 0 && notImages.length === 0) return;
  const add = adderFor(context);
  await runBatch(
    context,
    fresh.map((file) => ({
      key: file.name,
      name: file.name,
      run: () => add(file),
    })),
    notImages,
  );
}
