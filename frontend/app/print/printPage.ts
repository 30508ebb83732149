// The printed page: a white sheet of the paper's size at the printer's resolution with the
// fitted photo in its middle and, when a mat lies between photo and frame, trimming marks. The
// same drawing runs on a page canvas and on a worker's offscreen canvases, whole or in bands.
import { canvasPixels } from "../imaging/canvasPixels";
import { release, type CV, type Mat } from "../imaging/cv";
import { PRINT_JPEG_QUALITY } from "../imaging/printPipeline";
import { drawCropMarks } from "./cropMarks";
import type { Enlargement } from "./fitToTarget";
import type { PageSize } from "./printTarget";

const PAGE_COLOUR = "#ffffff";

// The page's canvases are kept in memory rather than on the GPU: their pixels are written in
// and read back for the JPEG, and both cross slowly to a GPU canvas in this web view (a third
// less time for a Letter page at 600 dpi).
const PAGE_CANVAS_OPTIONS: CanvasRenderingContext2DSettings = {
  willReadFrequently: true,
};

type PageCanvas = HTMLCanvasElement | OffscreenCanvas;
type PageContext = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;
type CanvasMaker = (width: number, height: number) => PageCanvas;

// What is drawn besides the photo: the sheet and the frame that gets marks, in page pixels.
export interface PageLayout {
  page: PageSize;
  marks: PageSize | null;
}

// A canvas that is never attached to the document.
export function newCanvas(width: number, height: number): HTMLCanvasElement {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  return canvas;
}

export function pageContext(canvas: PageCanvas): PageContext | null {
  return canvas.getContext("2d", PAGE_CANVAS_OPTIONS) as PageContext | null;
}

// Frees a canvas's pixels now rather than when it is collected.
export function releaseCanvas(canvas: PageCanvas): void {
  canvas.width = 0;
  canvas.height = 0;
}

// The Mat's pixels as an RGBA picture for the canvas, straight from the runtime's memory,
// without the two copies of the runtime's own canvas writer. The canvas copies from a view into
// that memory: `pixels` makes the view anew for each use, as the runtime's heap may have grown
// and moved since the last. `release` frees the RGBA copy, when one was made.
interface RgbaPixels {
  pixels: () => ImageData;
  release: () => void;
}

function rgbaPixels(cv: CV, photo: Mat): RgbaPixels {
  const rgba =
    photo.channels() === 4 ? photo : canvasPixels(cv, photo, "image/png");
  const pixels = () => {
    const bytes = rgba.data;
    const view = new Uint8ClampedArray(
      bytes.buffer as ArrayBuffer,
      bytes.byteOffset,
      bytes.length,
    );
    return new ImageData(view, photo.cols, photo.rows);
  };
  const releaseCopy = () => {
    if (rgba !== photo) release(rgba);
  };
  return { pixels, release: releaseCopy };
}

// The Mat's pixels on a canvas of its size.
function photoCanvas(cv: CV, photo: Mat, makeCanvas: CanvasMaker): PageCanvas {
  const canvas = makeCanvas(photo.cols, photo.rows);
  const context = pageContext(canvas);
  if (!context) throw new Error("Cannot get canvas context");
  const rgba = rgbaPixels(cv, photo);
  try {
    context.putImageData(rgba.pixels(), 0, 0);
  } finally {
    rgba.release();
  }
  return canvas;
}

function isOpaque(pixels: ImageData): boolean {
  const { data } = pixels;
  for (let at = 3; at < data.length; at += 4)
    if (data[at] !== 255) return false;
  return true;
}

function fillPage(context: PageContext, page: PageSize): void {
  context.fillStyle = PAGE_COLOUR;
  context.fillRect(0, 0, page.width, page.height);
}

// The enlargement's part of the photo scaled over its target, with the canvas's best smoothing.
function drawEnlarged(
  context: PageContext,
  scratch: PageCanvas,
  enlargement: Enlargement,
  left: number,
  top: number,
): void {
  const { source, width, height } = enlargement;
  context.imageSmoothingEnabled = true;
  context.imageSmoothingQuality = "high";
  context.drawImage(
    scratch,
    source.left,
    source.top,
    source.width,
    source.height,
    left,
    top,
    width,
    height,
  );
}

// The photo on the page's rows from `top` on, drawn on a canvas whose first row is the page's
// row `top` and whose context already has the page moved up by `top`; then its memory freed.
interface PhotoPlacement {
  place: (context: PageContext, top: number, rows: number) => void;
  release: () => void;
}

// An opaque photo on whole pixels needs no drawing: its pixels are put onto the page as they
// are, which is what drawing it there gives, without a canvas of the photo's size in between.
// Putting ignores the context's transform, so only the photo's rows within the band are put,
// moved up by the band's top. Null for a photo with transparent parts, which must be drawn over
// white.
function putPlacement(
  cv: CV,
  photo: Mat,
  left: number,
  photoTop: number,
): PhotoPlacement | null {
  const rgba = rgbaPixels(cv, photo);
  if (!isOpaque(rgba.pixels())) {
    rgba.release();
    return null;
  }
  const place = (context: PageContext, top: number, rows: number) => {
    const from = Math.max(0, top - photoTop);
    const to = Math.min(photo.rows, top + rows - photoTop);
    if (to <= from) return;
    const [x, y] = [left, photoTop - top];
    context.putImageData(rgba.pixels(), x, y, 0, from, photo.cols, to - from);
  };
  return { place, release: rgba.release };
}

// Any other photo is drawn from a canvas of its pixels, made once for the whole page.
function drawPlacement(
  cv: CV,
  photo: Mat,
  makeCanvas: CanvasMaker,
  enlargement: Enlargement | null,
  left: number,
  top: number,
): PhotoPlacement {
  const scratch = photoCanvas(cv, photo, makeCanvas);
  const place = (context: PageContext) => {
    if (enlargement) drawEnlarged(context, scratch, enlargement, left, top);
    else context.drawImage(scratch, left, top);
  };
  return { place, release: () => releaseCanvas(scratch) };
}

// Centred without rounding: an odd difference puts the photo on a half pixel, drawn with the
// canvas's ordinary smoothing. A photo larger than the page is centred and cut off at its edges.
function centredPlacement(
  cv: CV,
  photo: Mat,
  page: PageSize,
  makeCanvas: CanvasMaker,
  enlargement: Enlargement | null,
): PhotoPlacement {
  const width = enlargement?.width ?? photo.cols;
  const height = enlargement?.height ?? photo.rows;
  const left = (page.width - width) / 2;
  const top = (page.height - height) / 2;
  const onWholePixels = Number.isInteger(left) && Number.isInteger(top);
  const put =
    !enlargement && onWholePixels ? putPlacement(cv, photo, left, top) : null;
  return put ?? drawPlacement(cv, photo, makeCanvas, enlargement, left, top);
}

// The page's drawing, made ready once and then drawn in bands of its rows, each band on a
// canvas of the page's width and the band's rows by the same steps as the whole page: every
// band is exactly those rows of the page. `release` frees what the drawing kept.
export interface PagePainter {
  paint: (context: PageContext, top: number, rows: number) => void;
  release: () => void;
}

// The page around the fitted photo; an enlargement left to the drawing scales the photo over
// its target as it is drawn.
export function pagePainter(
  cv: CV,
  photo: Mat,
  layout: PageLayout,
  makeCanvas: CanvasMaker = newCanvas,
  enlargement: Enlargement | null = null,
): PagePainter {
  const { page, marks } = layout;
  const photoPlacement = centredPlacement(
    cv,
    photo,
    page,
    makeCanvas,
    enlargement,
  );
  const paint = (context: PageContext, top: number, rows: number) => {
    context.setTransform(1, 0, 0, 1, 0, -top);
    fillPage(context, page);
    photoPlacement.place(context, top, rows);
    if (marks)
      drawCropMarks(
        context,
        marks.width,
        marks.height,
        page.width,
        page.height,
      );
  };
  return { paint, release: photoPlacement.release };
}

// The whole page at once: the band of all its rows.
export function drawPage(
  cv: CV,
  context: PageContext,
  photo: Mat,
  layout: PageLayout,
  makeCanvas: CanvasMaker = newCanvas,
  enlargement: Enlargement | null = null,
): void {
  const painter = pagePainter(cv, photo, layout, makeCanvas, enlargement);
  try {
    painter.paint(context, 0, layout.page.height);
  } finally {
    painter.release();
  }
}

// A page without pixels encodes as the empty "data:,"; a page with pixels that comes back so
// lay beyond the web view's canvas area limit, where nothing is drawn.
export function encodePage(canvas: HTMLCanvasElement, page: PageSize): string {
  const url = canvas.toDataURL("image/jpeg", PRINT_JPEG_QUALITY);
  if (url === "data:," && page.width * page.height > 0)
    throw new Error("Canvas is too large to encode");
  return url;
}
