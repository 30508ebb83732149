// Files sent from a phone: announced when the upload begins, then either imported once saved or
// reported when the server could not receive them.
import { invoke } from "../shell/bridge";
import { errorText, readPathAsFile } from "./fileReading";
import type { ImportContext } from "./importContext";
import type { Photo } from "./photoRecord";
import { droppedFileName } from "./photoPaths";

interface UploadPayload {
  file_id?: unknown;
  filename?: unknown;
  file_path?: unknown;
  error?: unknown;
}

const text = (value: unknown): string | undefined =>
  typeof value === "string" && value !== "" ? value : undefined;

function asPayload(value: unknown): UploadPayload | null {
  return typeof value === "object" && value !== null ? value : null;
}

function uploadKey(payload: UploadPayload): string | undefined {
  return (
    text(payload.file_id) ?? text(payload.filename) ?? text(payload.file_path)
  );
}

export function handleUploadStarted(
  context: ImportContext,
  value: unknown,
): void {
  const payload = asPayload(value);
  const key = payload && uploadKey(payload);
  if (!payload || !key) return;
  context.addPlaceholders([
    { key, name: text(payload.filename) ?? "uploading" },
  ]);
}

async function keepInMemory(context: ImportContext, payload: UploadPayload) {
  const path = String(payload.file_path);
  const file = await readPathAsFile(
    path,
    text(payload.filename) ?? droppedFileName(path),
  );
  if ((await context.addPhotoToMemory(file)) !== null) {
    context.showInfo(
      "Photo Uploaded",
      "Photo uploaded from mobile device (memory only)",
    );
  } else {
    context.showError("Upload Failed", "Failed to add photo to memory");
  }
}

async function importIntoLibrary(
  context: ImportContext,
  payload: UploadPayload,
) {
  const photo = await invoke<Photo>("import_photo_from_path", {
    filePath: payload.file_path,
  });
  context.addPhotoToState(photo);
  context.showInfo("Photo Uploaded", "Photo uploaded from mobile device");
}

export async function handleUploaded(
  context: ImportContext,
  value: unknown,
): Promise<void> {
  const payload = asPayload(value);
  if (!payload) return;
  try {
    await (context.isMemoryMode ? keepInMemory : importIntoLibrary)(
      context,
      payload,
    );
  } catch (error) {
    context.showError(
      "Upload Failed",
      `Failed to process uploaded photo: ${errorText(error)}`,
    );
  } finally {
    const key = uploadKey(payload);
    if (key) context.removePlaceholderByKey(key);
  }
}

export function handleUploadFailed(
  context: ImportContext,
  value: unknown,
): void {
  const payload = asPayload(value);
  if (!payload) return;
  const key = uploadKey(payload);
  if (key) context.removePlaceholderByKey(key);
  const name = text(payload.filename) ?? "A photo";
  const reason = text(payload.error) ?? "the upload did not complete";
  context.showError("Upload Failed", `${name} was not received: ${reason}`);
}
