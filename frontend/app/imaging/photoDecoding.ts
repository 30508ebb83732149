// A photo's data URL or kept file as a new RGBA Mat: the web view decodes what it can, off the
// page thread and read back in bands; TIFF pictures go through the TIFF decoder; pixels the back
// end decoded are read as they are. A picture that does not decode is an error, never an empty
// or stale Mat.
import { matFromImageInBands } from "./bandedDecode";
import { loadImageElement } from "./canvasImages";
import { matFromPixels } from "./canvasPixels";
import type { Mat } from "./cv";
import { requireImageLibrary } from "./imageOperations";
import { isKeptFile, keptFileBlob, TIFF_TYPE, type KeptFile } from "./keptFile";
import {
  isKeptPixels,
  matFromKeptPixels,
  type PhotoSource,
} from "./keptPixels";
import {
  decodeTiff,
  decodeTiffDataUrl,
  isTiffDataUrl,
  type DecodedPixels,
} from "./tiffDecode";

async function loadedImage(url: string): Promise<HTMLImageElement> {
  try {
    return await loadImageElement(url);
  } catch {
    throw new Error("Failed to load image");
  }
}

const matOfPixels = (pixels: DecodedPixels) =>
  matFromPixels(
    requireImageLibrary(),
    pixels.data,
    pixels.width,
    pixels.height,
  );

const matOfImage = async (url: string) =>
  matFromImageInBands(await loadedImage(url));

async function matFromKeptFile(kept: KeptFile): Promise<Mat> {
  const blob = await keptFileBlob(kept);
  if (kept.type === TIFF_TYPE)
    return matOfPixels(decodeTiff(await blob.arrayBuffer()));
  const url = URL.createObjectURL(blob);
  try {
    return await matOfImage(url);
  } finally {
    URL.revokeObjectURL(url);
  }
}

export async function matFromPhotoSource(source: PhotoSource): Promise<Mat> {
  if (isKeptPixels(source))
    return matFromKeptPixels(requireImageLibrary(), source);
  if (isKeptFile(source)) return matFromKeptFile(source);
  if (!isTiffDataUrl(source)) return matOfImage(source);
  return matOfPixels(await decodeTiffDataUrl(source));
}
