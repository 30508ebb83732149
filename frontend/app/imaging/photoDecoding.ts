// A photo's data URL as a new RGBA Mat: the web view decodes what it can, off the page thread
// and read back in bands; TIFF pictures go through the TIFF decoder; pixels the back end decoded
// are read as they are. A picture that does not decode is an error, never an empty or stale Mat.
import { matFromImageInBands } from "./bandedDecode";
import { loadImageElement } from "./canvasImages";
import { matFromPixels } from "./canvasPixels";
import type { Mat } from "./cv";
import { requireImageLibrary } from "./imageOperations";
import {
  isKeptPixels,
  matFromKeptPixels,
  type PhotoSource,
} from "./keptPixels";
import { decodeTiffDataUrl, isTiffDataUrl } from "./tiffDecode";

async function loadedImage(url: string): Promise<HTMLImageElement> {
  try {
    return await loadImageElement(url);
  } catch {
    throw new Error("Failed to load image");
  }
}

export async function matFromPhotoSource(source: PhotoSource): Promise<Mat> {
  if (isKeptPixels(source))
    return matFromKeptPixels(requireImageLibrary(), source);
  const url = source;
  if (!isTiffDataUrl(url)) return matFromImageInBands(await loadedImage(url));
  const pixels = await decodeTiffDataUrl(url);
  return matFromPixels(
    requireImageLibrary(),
    pixels.data,
    pixels.width,
    pixels.height,
  );
}
