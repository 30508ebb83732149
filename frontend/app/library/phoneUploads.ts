// Files sent from a phone: announced when the upload begins, then either imported once saved or
// reported when the server could not receive them. Uploads are taken while the server runs as
// the page knows it; one seen starting before Stop still ends its placeholder when it ends.
import { invoke } from "../shell/bridge";
import { failureReason } from "./failureReason";
import { readPathAsFile } from "./fileReading";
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

export interface PhoneContext extends ImportContext {
  isReceiving: boolean;
  // The keys of the uploads seen starting and not yet ended.
  uploadStarted: (key: string) => void;
  uploadEnded: (key: string) => void;
}

export function handleUploadStarted(
  context: PhoneContext,
  value: unknown,
): void {
  const payload = asPayload(value);
  const key = payload && uploadKey(payload);
  if (!payload || !key || !context.isReceiving) return;
  context.uploadStarted(key);
  context.addPlaceholders([
    { key, name: text(payload.filename) ?? "uploading" },
  ]);
}

function endUpload(context: PhoneContext, payload: UploadPayload): void {
  const key = uploadKey(payload);
  if (!key) return;
  context.removePlaceholderByKey(key);
  context.uploadEnded(key);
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

// The library keeps the name the phone sent; the saved file only has a safe name of the server's.
async function importIntoLibrary(
  context: ImportContext,
  payload: UploadPayload,
) {
  const filename = text(payload.filename);
  const photo = await invoke<Photo>("import_photo_from_path", {
    filePath: payload.file_path,
    ...(filename && { originalName: filename }),
  });
  context.addPhotoToState(photo);
  context.showInfo("Photo Uploaded", "Photo uploaded from mobile device");
}

export async function handleUploaded(
  context: PhoneContext,
  value: unknown,
): Promise<void> {
  const payload = asPayload(value);
  if (!payload) return;
  if (!context.isReceiving) {
    endUpload(context, payload);
    return;
  }
  try {
    await (context.isMemoryMode ? keepInMemory : importIntoLibrary)(
      context,
      payload,
    );
  } catch (error) {
    context.showError(
      "Upload Failed",
      `Failed to process uploaded photo: ${failureReason(error)}`,
    );
  } finally {
    endUpload(context, payload);
  }
}

export function handleUploadFailed(
  context: PhoneContext,
  value: unknown,
): void {
  const payload = asPayload(value);
  if (!payload) return;
  endUpload(context, payload);
  if (!context.isReceiving) return;
  const name = text(payload.filename) ?? "A photo";
  const reason = text(payload.error) ?? "the upload did not complete";
  context.showError("Upload Failed", `${name} was not received: ${reason}`);
}
