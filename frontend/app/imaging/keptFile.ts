// A print's photo file kept by the back end as it stands, named with its media type as the
// file's leading bytes tell it, for the photo to be decoded as its data URL would be without the
// page thread ever holding the file.
import { fetchKept } from "./keptFetch";

export interface KeptFile {
  file: string;
  type: string;
}

export const TIFF_TYPE = "image/tiff";

export function isKeptFile(source: unknown): source is KeptFile {
  const kept = source as Partial<KeptFile> | null;
  return (
    typeof kept?.file === "string" &&
    typeof kept.type === "string" &&
    kept.type.startsWith("image/")
  );
}

// The file's bytes as a blob of its type; they are fetched here and cannot be fetched again.
export async function keptFileBlob(kept: KeptFile): Promise<Blob> {
  const response = await fetchKept(
    kept.file,
    "Failed to read the photo's file: it is no longer kept",
  );
  const blob = await response.blob();
  return blob.slice(0, blob.size, kept.type);
}
