// Bringing file contents into the page: chosen files as data URLs, and local files named by a
// path through the shell, since the page cannot open local paths itself.
import { invoke } from "../shell/bridge";

const TYPES_BY_EXTENSION: Record<string, string> = {
  jpg: "image/jpeg",
  jpeg: "image/jpeg",
  png: "image/png",
  gif: "image/gif",
  bmp: "image/bmp",
  webp: "image/webp",
  tif: "image/tiff",
  tiff: "image/tiff",
};
const FALLBACK_TYPE = "image/jpeg";

export function readFileAsDataUrl(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error);
    reader.readAsDataURL(file);
  });
}

// The subtype of a MIME type ("jpeg" for "image/jpeg"); "jpeg" when the type names none.
export function formatOfType(type: string): string {
  return type.split("/")[1] || "jpeg";
}

function typeOfPath(path: string): string {
  const extension = path.slice(path.lastIndexOf(".") + 1).toLowerCase();
  return TYPES_BY_EXTENSION[extension] ?? FALLBACK_TYPE;
}

function bytesOfBase64(text: string): Uint8Array<ArrayBuffer> {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

// Reads the local file at `path` into a page file called `name`, typed by the path's extension.
export async function readPathAsFile(
  path: string,
  name: string,
): Promise<File> {
  const text = await invoke<string>("read_file_as_base64", { filePath: path });
  return new File([bytesOfBase64(text)], name, { type: typeOfPath(path) });
}
