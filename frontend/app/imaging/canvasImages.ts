// Moving pictures between the web view's canvas and OpenCV Mats.
import { releaseCanvas } from "../print/printPage";
import { release, type CV, type Mat } from "./cv";
import { requireImageLibrary } from "./imageOperations";
import { canvasPixels, matFromPixels } from "./canvasPixels";
import { decodeTiffDataUrl, isTiffDataUrl } from "./tiffDecode";

function newCanvas(width: number, height: number): HTMLCanvasElement {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  return canvas;
}

function matFromCanvasPixels(
  cv: CV,
  canvas: HTMLCanvasElement,
  context: CanvasRenderingContext2D,
): Mat {
  const pixels = context.getImageData(0, 0, canvas.width, canvas.height);
  if (typeof cv.matFromImageData === "function")
    return cv.matFromImageData(pixels);
  return matFromPixels(cv, pixels.data, pixels.width, pixels.height);
}

function readCanvas(cv: CV, canvas: HTMLCanvasElement): Mat {
  const mat = cv.imread(canvas);
  if (!mat || mat.isDeleted()) {
    throw new Error("Failed to create Mat from image canvas");
  }
  return mat;
}

function readImage(
  cv: CV,
  canvas: HTMLCanvasElement,
  context: CanvasRenderingContext2D,
): Mat {
  try {
    return readCanvas(cv, canvas);
  } catch (error) {
    console.warn(
      "cv.imread from image canvas failed, trying alternative method:",
      error,
    );
  }
  try {
    return matFromCanvasPixels(cv, canvas, context);
  } catch (error) {
    console.error("Alternative Mat creation from image failed:", error);
    // A Mat that was never filled could hold an earlier picture; never hand one out.
    throw new Error("Failed to create Mat from image");
  }
}

// A new RGBA Mat of a loaded image element. The canvas's pixels are let go at once rather than
// when the page next collects its garbage, which an idle page puts off.
export function matFromImage(image: HTMLImageElement): Mat {
  const cv = requireImageLibrary();
  const width = image.naturalWidth || image.width;
  const height = image.naturalHeight || image.height;
  const canvas = newCanvas(width, height);
  try {
    const context = canvas.getContext("2d", { willReadFrequently: true });
    if (!context) throw new Error("Cannot get canvas context");
    context.drawImage(image, 0, 0);
    return readImage(cv, canvas, context);
  } finally {
    releaseCanvas(canvas);
  }
}

function encodeOnCanvas(rgba: Mat, type: string, quality: number): string {
  const canvas = newCanvas(rgba.cols, rgba.rows);
  try {
    const context = canvas.getContext("2d");
    if (!context) throw new Error("Cannot get canvas context");
    const pixels = new ImageData(
      new Uint8ClampedArray(rgba.data),
      rgba.cols,
      rgba.rows,
    );
    context.putImageData(pixels, 0, 0);
    const url = canvas.toDataURL(type, quality);
    // Above the web view's canvas area limit nothing is drawn and the URL comes back empty.
    if (url === "data:,") throw new Error("Canvas is too large to encode");
    return url;
  } finally {
    releaseCanvas(canvas);
  }
}

export function matToDataURL(
  mat: Mat,
  type = "image/jpeg",
  quality = 0.9,
): string {
  const cv = requireImageLibrary();
  if (!mat || mat.isDeleted())
    throw new Error("Mat object is invalid or deleted");
  let rgba: Mat | null = null;
  try {
    rgba = canvasPixels(cv, mat, type);
    return encodeOnCanvas(rgba, type, quality);
  } catch (error) {
    console.error("matToDataURL failed:", error);
    const text = error instanceof Error ? error.message : String(error);
    throw new Error(`Failed to convert Mat to DataURL: ${text}`);
  } finally {
    release(rgba);
  }
}

// A TIFF picture as a PNG data URL, which every image element and canvas can show.
async function tiffAsPng(url: string): Promise<string> {
  const pixels = await decodeTiffDataUrl(url);
  const canvas = newCanvas(pixels.width, pixels.height);
  try {
    const context = canvas.getContext("2d");
    if (!context) throw new Error("Cannot get canvas context");
    context.putImageData(
      new ImageData(pixels.data, pixels.width, pixels.height),
      0,
      0,
    );
    const png = canvas.toDataURL("image/png");
    if (png === "data:,") throw new Error("Canvas is too large to encode");
    return png;
  } finally {
    releaseCanvas(canvas);
  }
}

// The data URL itself when the web view decodes it; a TIFF one as PNG.
export function displayableUrl(url: string): Promise<string> {
  return isTiffDataUrl(url) ? tiffAsPng(url) : Promise.resolve(url);
}

function loadDecodable(url: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.crossOrigin = "anonymous";
    image.onload = () => resolve(image);
    image.onerror = (event) => reject(event);
    image.src = url;
  });
}

// Loads a data URL into a new image element (anonymous cross-origin mode); TIFF pictures too.
export async function loadImageElement(url: string): Promise<HTMLImageElement> {
  return loadDecodable(await displayableUrl(url));
}
