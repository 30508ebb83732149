// Pictures crossing to the image worker as raw pixel bytes: no codec on either side, and the
// buffer is transferred, not copied, by the message.
import type { CV, Mat } from "./cv";

export interface PixelImage {
  // 8-bit pixels row by row, `channels` bytes each, nothing between rows, in consecutive
  // pieces: a photo's pixels in one buffer would be allocated in one go, and a fresh 48 MB took
  // the web view up to 200 ms on the page thread.
  pieces: ArrayBuffer[];
  width: number;
  height: number;
  channels: number;
}

// Copying into fresh memory costs almost all of its time in first touching the pages: in the
// web view on a loaded machine 4 MiB took 25 to 130 ms that way, against 1 ms into memory
// already touched. So the page thread copies a photo in bands of this size and lets other
// work run between them.
export const PIXEL_BAND_BYTES = 2 * 1024 * 1024;

const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

// A worker has no user interface to keep answering, and its timers wait at least 4 ms once
// nested: there the pieces run back to back.
const isWorker =
  typeof (globalThis as { WorkerGlobalScope?: unknown }).WorkerGlobalScope !==
  "undefined";

// Runs work on consecutive pieces of `length` units, `size` units at a time (the last piece may
// be shorter), letting other work run between two pieces on the page.
export async function inBands(
  length: number,
  size: number,
  work: (start: number, count: number) => void,
): Promise<void> {
  for (let start = 0; start < length; start += size) {
    if (start > 0 && !isWorker) await nextTask();
    work(start, Math.min(size, length - start));
  }
}

// How many rows of the given length in bytes make one band: at least one.
export const bandRows = (rowBytes: number) =>
  Math.max(1, Math.floor(PIXEL_BAND_BYTES / rowBytes));

function copyPiece(mat: Mat, start: number, count: number): ArrayBuffer {
  if (mat.isDeleted()) throw new Error("Mat object is invalid or deleted");
  // The view is taken again for every piece: a grown runtime heap replaces its buffer.
  return mat.data.slice(start, start + count).buffer;
}

// The pixels of a continuous 8-bit Mat in new buffers; the Mat must stay alive meanwhile.
export async function pixelImageOf(mat: Mat): Promise<PixelImage> {
  if (mat.isDeleted()) throw new Error("Mat object is invalid or deleted");
  if (mat.elemSize1() !== 1 || !mat.isContinuous()) {
    throw new Error("Only continuous 8-bit images cross to the worker");
  }
  const channels = mat.channels();
  const pieces: ArrayBuffer[] = [];
  await inBands(
    mat.rows * mat.cols * channels,
    PIXEL_BAND_BYTES,
    (start, count) => pieces.push(copyPiece(mat, start, count)),
  );
  return { pieces, width: mat.cols, height: mat.rows, channels };
}

const TYPES = (cv: CV): Record<number, number> => ({
  1: cv.CV_8UC1,
  3: cv.CV_8UC3,
  4: cv.CV_8UC4,
});

// By its tag rather than instanceof, which a buffer from another realm fails.
const isArrayBuffer = (value: unknown): value is ArrayBuffer =>
  Object.prototype.toString.call(value) === "[object ArrayBuffer]";

const byteCount = (pieces: ArrayBuffer[]) =>
  pieces.reduce((sum, piece) => sum + piece.byteLength, 0);

function isPixelImage(value: unknown): value is PixelImage {
  const image = value as Partial<PixelImage> | null;
  return (
    typeof image === "object" &&
    image !== null &&
    Array.isArray(image.pieces) &&
    image.pieces.every(isArrayBuffer) &&
    Number.isInteger(image.width) &&
    Number.isInteger(image.height) &&
    [1, 3, 4].includes(image.channels as number) &&
    byteCount(image.pieces) ===
      (image.width as number) *
        (image.height as number) *
        (image.channels as number)
  );
}

// A new Mat holding the pixels; throws for anything that is not a whole pixel image.
export function matFromPixelImage(cv: CV, value: unknown): Mat {
  if (!isPixelImage(value)) throw new Error("Invalid pixel image");
  const mat = new cv.Mat(value.height, value.width, TYPES(cv)[value.channels]);
  const bytes = mat.data;
  let offset = 0;
  for (const piece of value.pieces) {
    bytes.set(new Uint8Array(piece), offset);
    offset += piece.byteLength;
  }
  return mat;
}
