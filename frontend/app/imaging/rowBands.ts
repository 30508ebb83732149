// Whole-image work on the page thread cut into bands of rows, one band per task, so that a
// large photo never holds the page for long. The bands are those of the pixel copies to the
// image worker.
import { release, type CV, type Mat } from "./cv";
import { bandRows, inBands } from "./pixelImages";

export type BandOf = (top: number, count: number) => Mat;

function copyInto(cv: CV, result: Mat, top: number, part: Mat): void {
  let target: Mat | null = null;
  try {
    if (part.type() !== result.type() || part.cols !== result.cols) {
      throw new Error("A band does not match the image it belongs to");
    }
    target = result.roi(new cv.Rect(0, top, result.cols, part.rows));
    part.copyTo(target);
  } finally {
    release(part, target);
  }
}

// A new rows × cols Mat of the type, filled band by band with what bandOf makes for the rows
// from top on (each deleted once copied); deleted again when a band fails. Bands are of the
// pixel copies' size unless a height is given.
export async function fillInRowBands(
  cv: CV,
  rows: number,
  cols: number,
  type: number,
  bandOf: BandOf,
  height?: number,
): Promise<Mat> {
  const result = new cv.Mat(rows, cols, type);
  const size = height ?? bandRows(cols * result.elemSize());
  try {
    await inBands(rows, size, (top, count) =>
      copyInto(cv, result, top, bandOf(top, count)),
    );
    return result;
  } catch (error) {
    release(result);
    throw error;
  }
}

// A view of the image's rows from top on, handed to work and deleted after it.
export function withRows<T>(
  cv: CV,
  image: Mat,
  top: number,
  count: number,
  work: (rows: Mat) => T,
): T {
  const rows = image.roi(new cv.Rect(0, top, image.cols, count));
  try {
    return work(rows);
  } finally {
    release(rows);
  }
}
