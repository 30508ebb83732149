// A large photo decoded into a Mat without holding the thread that does it: the picture is drawn
// and read back a band of rows at a time, on the page with other work let in between bands.
// Drawing rows of a picture at 1:1 onto their own canvas gives the pixels of one whole drawing,
// upright and with alpha (checked in the web view by the end-to-end suite).
import { release, type Mat } from "./cv";
import { requireImageLibrary } from "./imageOperations";
import { bandRows, inBands } from "./pixelImages";

const RGBA = 4;

type BandContext = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;

interface BandCanvas {
  canvas: HTMLCanvasElement | OffscreenCanvas;
  context: BandContext;
}

type BandCanvasMaker = (width: number, rows: number) => BandCanvas;

function prepared(
  canvas: HTMLCanvasElement | OffscreenCanvas,
  context: BandContext | null,
): BandCanvas {
  if (!context) throw new Error("Cannot get canvas context");
  context.imageSmoothingEnabled = false;
  return { canvas, context };
}

function pageBandCanvas(width: number, rows: number): BandCanvas {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = rows;
  return prepared(
    canvas,
    canvas.getContext("2d", { willReadFrequently: true }),
  );
}

function offscreenBandCanvas(width: number, rows: number): BandCanvas {
  const canvas = new OffscreenCanvas(width, rows);
  return prepared(
    canvas,
    canvas.getContext("2d", { willReadFrequently: true }),
  );
}

// A new RGBA Mat of a picture of the given size, read back band by band.
async function matFromDrawing(
  picture: CanvasImageSource,
  width: number,
  height: number,
  makeBandCanvas: BandCanvasMaker,
): Promise<Mat> {
  const cv = requireImageLibrary();
  const rows = Math.min(bandRows(width * RGBA), height);
  const { canvas, context } = makeBandCanvas(width, rows);
  const mat = new cv.Mat(height, width, cv.CV_8UC4);
  try {
    await inBands(height, rows, (top, count) => {
      context.clearRect(0, 0, width, rows);
      context.drawImage(picture, 0, top, width, count, 0, 0, width, count);
      const pixels = context.getImageData(0, 0, width, count).data;
      // The view is taken again for every band: a grown runtime heap replaces its buffer.
      mat.data.set(pixels, top * width * RGBA);
    });
    return mat;
  } catch (error) {
    release(mat);
    console.error("Banded Mat creation from image failed:", error);
    throw new Error("Failed to create Mat from image");
  } finally {
    canvas.width = 0;
    canvas.height = 0;
  }
}

// A photo drawn before it is decoded is decoded by the web view on the page thread, holding it
// for a quarter of a second at 12 MP. Asked to decode first, the web view does it on its own
// threads, and the drawing then uses the decoded frame.
async function decoded(image: HTMLImageElement): Promise<void> {
  try {
    await image.decode();
  } catch (error) {
    console.error("Image decode failed:", error);
    throw new Error("Failed to create Mat from image");
  }
}

// A new RGBA Mat of a loaded image element, on the page thread.
export async function matFromImageInBands(
  image: HTMLImageElement,
): Promise<Mat> {
  await decoded(image);
  const width = image.naturalWidth || image.width;
  const height = image.naturalHeight || image.height;
  return matFromDrawing(image, width, height, pageBandCanvas);
}

// A new RGBA Mat of a decoded bitmap, in a worker.
export function matFromBitmapInBands(bitmap: ImageBitmap): Promise<Mat> {
  return matFromDrawing(
    bitmap,
    bitmap.width,
    bitmap.height,
    offscreenBandCanvas,
  );
}
