// The printed page: a white sheet of the paper's size at the printer's resolution with the
// fitted photo in its middle and, when a mat lies between photo and frame, trimming marks. The
// same drawing runs on a page canvas and on a worker's offscreen canvas.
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

// The Mat's pixels as an RGBA picture for the canvas, straight from the runtime's memory (the
// canvas copies from a view into it; nothing runs in between that could grow the runtime's heap
// and detach it), without the two copies of the runtime's own canvas writer. `use` must not
// keep the picture.
function withRgbaPixels<T>(
  cv: CV,
  photo: Mat,
  use: (pixels: ImageData) => T,
): T {
  const rgba =
    photo.channels() === 4 ? photo : canvasPixels(cv, photo, "image/png");
  try {
    const bytes = rgba.data;
    const view = new Uint8ClampedArray(
      bytes.buffer as ArrayBuffer,
      bytes.byteOffset,
      bytes.length,
    );
    return use(new ImageData(view, photo.cols, photo.rows));
  } finally {
    if (rgba !== photo) release(rgba);
  }
}

// The Mat's pixels on a canvas of its size.
function photoCanvas(cv: CV, photo: Mat, makeCanvas: CanvasMaker): PageCanvas {
  const canvas = makeCanvas(photo.cols, photo.rows);
  const context = pageContext(canvas);
  if (!context) throw new Error("Cannot get canvas context");
  withRgbaPixels(cv, photo, (pixels) => context.putImageData(pixels, 0, 0));
  return canvas;
}

function isOpaque(pixels: ImageData): boolean {
  const { data } = pixels;
  for (let at = 3; at < data.length; at += 4)
    if (data[at] !== 255) return false;
  return true;
}

// An opaque photo on whole pixels needs no drawing: its pixels are put onto the page as they
// are, which is what drawing it there gives, without a canvas of the photo's size in between.
// False, with nothing put, for a photo with transparent parts, which must be drawn over white.
function putOpaquePhoto(
  cv: CV,
  context: PageContext,
  photo: Mat,
  left: number,
  top: number,
): boolean {
  return withRgbaPixels(cv, photo, (pixels) => {
    if (!isOpaque(pixels)) return false;
    context.putImageData(pixels, left, top);
    return true;
  });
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

// Centred without rounding: an odd difference puts the photo on a half pixel, drawn with the
// canvas's ordinary smoothing. A photo larger than the page is centred and cut off at its edges.
function drawPhotoCentred(
  cv: CV,
  context: PageContext,
  photo: Mat,
  page: PageSize,
  makeCanvas: CanvasMaker,
  enlargement: Enlargement | null,
): void {
  const width = enlargement?.width ?? photo.cols;
  const height = enlargement?.height ?? photo.rows;
  const left = (page.width - width) / 2;
  const top = (page.height - height) / 2;
  const onWholePixels = Number.isInteger(left) && Number.isInteger(top);
  if (!enlargement && onWholePixels) {
    if (putOpaquePhoto(cv, context, photo, left, top)) return;
  }
  const scratch = photoCanvas(cv, photo, makeCanvas);
  try {
    if (enlargement) drawEnlarged(context, scratch, enlargement, left, top);
    else context.drawImage(scratch, left, top);
  } finally {
    releaseCanvas(scratch);
  }
}

// The page around the fitted photo; an enlargement left to the drawing scales the photo over
// its target as it is drawn.
export function drawPage(
  cv: CV,
  context: PageContext,
  photo: Mat,
  layout: PageLayout,
  makeCanvas: CanvasMaker = newCanvas,
  enlargement: Enlargement | null = null,
): void {
  const { page, marks } = layout;
  fillPage(context, page);
  drawPhotoCentred(cv, context, photo, page, makeCanvas, enlargement);
  if (marks)
    drawCropMarks(context, marks.width, marks.height, page.width, page.height);
}

// A page without pixels encodes as the empty "data:,"; a page with pixels that comes back so
// lay beyond the web view's canvas area limit, where nothing is drawn.
export function encodePage(canvas: HTMLCanvasElement, page: PageSize): string {
  const url = canvas.toDataURL("image/jpeg", PRINT_JPEG_QUALITY);
  if (url === "data:," && page.width * page.height > 0)
    throw new Error("Canvas is too large to encode");
  return url;
}
