// The photo upright, as the page shows it, decoded in the worker: the back end's pixels as they
// arrive, or its file (kept by the back end, or as a data URL) decoded and read back in bands, so
// that no full-size copy of its pixels exists outside the Mat.
import { matFromBitmapInBands } from "./bandedDecode";
import { matFromPixels } from "./canvasPixels";
import type { Mat } from "./cv";
import { requireImageLibrary } from "./imageOperations";
import { isKeptFile, keptFileBlob, TIFF_TYPE, type KeptFile } from "./keptFile";
import {
  isKeptPixels,
  matFromKeptPixels,
  type PhotoSource,
} from "./keptPixels";

// The TIFF decoder is a chunk of its own: the worker is a classic script, which loads other
// modules only by dynamic import.
type TiffDecoder = typeof import("./tiffDecode");

// A TIFF picture, which the web view does not decode, through the TIFF decoder here, off the
// page thread.
function matFromTiff(bytes: ArrayBuffer, tiff: TiffDecoder): Mat {
  const pixels = tiff.decodeTiff(bytes);
  return matFromPixels(
    requireImageLibrary(),
    pixels.data,
    pixels.width,
    pixels.height,
  );
}

async function matFromBlob(blob: Blob): Promise<Mat> {
  let bitmap: ImageBitmap;
  try {
    bitmap = await createImageBitmap(blob, { imageOrientation: "from-image" });
  } catch {
    throw new Error("Failed to load image");
  }
  try {
    return await matFromBitmapInBands(bitmap);
  } finally {
    bitmap.close();
  }
}

async function matFromKeptFile(kept: KeptFile, tiff: TiffDecoder) {
  const blob = await keptFileBlob(kept);
  if (kept.type === TIFF_TYPE)
    return matFromTiff(await blob.arrayBuffer(), tiff);
  return matFromBlob(blob);
}

async function matFromDataUrl(url: string, tiff: TiffDecoder): Promise<Mat> {
  const response = await fetch(url);
  if (tiff.isTiffDataUrl(url))
    return matFromTiff(await response.arrayBuffer(), tiff);
  return matFromBlob(await response.blob());
}

export async function decodeImageSource(source: PhotoSource): Promise<Mat> {
  if (isKeptPixels(source))
    return matFromKeptPixels(requireImageLibrary(), source);
  const tiff = await import("./tiffDecode");
  if (isKeptFile(source)) return matFromKeptFile(source, tiff);
  return matFromDataUrl(source, tiff);
}
