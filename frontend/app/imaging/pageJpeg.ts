// The printed page's JPEG made in the print's worker: drawn here in bands on a canvas of a
// band's size, each band encoded by an encode worker, the bands joined; or drawn and encoded
// whole, as the page thread does, when the banded road cannot be taken.
import type { Enlargement } from "../print/fitToTarget";
import { encodedPage, PAGE_BAND_ROWS, type PageBand } from "../print/pageBands";
import {
  pageContext,
  pagePainter,
  releaseCanvas,
  type PageLayout,
  type PagePainter,
} from "../print/printPage";
import { bandEncoderLanes } from "./bandEncoders";
import type { CV, Mat } from "./cv";
import { joinBandScans } from "./jpegBands";
import { PRINT_JPEG_QUALITY } from "./printPipeline";

function contextOf(canvas: OffscreenCanvas) {
  const context = pageContext(canvas);
  if (!context) throw new Error("Cannot get offscreen canvas context");
  return context;
}

// Above the web view's canvas area limit nothing is drawn and nothing is encoded.
export async function canvasBytes(
  canvas: OffscreenCanvas,
  type: string,
  quality?: number,
): Promise<Uint8Array> {
  const blob = await canvas.convertToBlob({ type, quality });
  if (blob.size === 0) throw new Error("Canvas is too large to encode");
  return new Uint8Array(await blob.arrayBuffer());
}

async function wholePage(
  painter: PagePainter,
  width: number,
  height: number,
): Promise<Uint8Array> {
  const canvas = new OffscreenCanvas(width, height);
  try {
    painter.paint(contextOf(canvas), 0, height);
    return await canvasBytes(canvas, "image/jpeg", PRINT_JPEG_QUALITY);
  } finally {
    releaseCanvas(canvas);
  }
}

// Each band is drawn on the one band canvas and taken off it as a bitmap, which leaves the
// canvas blank for the next band.
function bandDrawer(canvas: OffscreenCanvas, painter: PagePainter) {
  return (band: PageBand): ImageBitmap => {
    if (canvas.height !== band.rows) canvas.height = band.rows;
    painter.paint(contextOf(canvas), band.top, band.rows);
    return canvas.transferToImageBitmap();
  };
}

export async function pageJpeg(
  cv: CV,
  photo: Mat,
  layout: PageLayout,
  enlargement: Enlargement | null,
): Promise<Uint8Array> {
  const { width, height } = layout.page;
  const makeCanvas = (w: number, h: number) => new OffscreenCanvas(w, h);
  const painter = pagePainter(cv, photo, layout, makeCanvas, enlargement);
  const bandCanvas = new OffscreenCanvas(width, PAGE_BAND_ROWS);
  try {
    return await encodedPage({
      height,
      draw: bandDrawer(bandCanvas, painter),
      lanes: () => bandEncoderLanes(PRINT_JPEG_QUALITY),
      join: joinBandScans,
      whole: () => wholePage(painter, width, height),
    });
  } finally {
    releaseCanvas(bandCanvas);
    painter.release();
  }
}
