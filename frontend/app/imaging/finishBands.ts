// The print enhancement's colour steps (tone table, lift, skin mask, noise filter, unsharp mask)
// made in horizontal bands, each band by a finisher of its own, so that several workers can
// share them. Each band is made from a window that reaches beyond the band's rows as far as the
// steps together look: its rows then come out exactly as in the whole picture, and the bands,
// put together, are the whole picture's result.
import { release, type CV, type Mat } from "./cv";
import type { PixelImage } from "./pixelImages";
import { enhanceColour, type EnhancementPlan } from "./printPipeline";
import {
  isWindowBand,
  runLanes,
  windowBandCount,
  windowBandsOf,
  type WindowBand,
} from "./windowBands";

// How far the steps look beyond a pixel, in rows: the noise filter's diameter of 9 (4), the
// skin mask's 5 × 5 dilation (2) and the widest blur of the unsharp mask, 7 × 7 (3). Each step
// works on what the one before made, so their reaches add up.
export const FINISH_REACH_ROWS = 4 + 2 + 3;

export type FinishBand = WindowBand;

// `count` bands of nearly equal height over the picture's rows (fewer for a picture of fewer
// rows).
export const finishBandsOf = (height: number, count: number): FinishBand[] =>
  windowBandsOf(height, count, FINISH_REACH_ROWS);

// Makes one band: given the whole picture (which it may read but must not keep or change) and
// the band, answers the band's own finished rows as a new Mat.
export type BandFinisher = (
  rgb: Mat,
  band: FinishBand,
  plan: EnhancementPlan,
  dpi: number,
) => Promise<Mat>;

// The band made here, on this thread's runtime, from a view of its window (the steps read
// their input and write new pictures). The rows come back as a view that keeps their pixels.
export function finishBandHere(
  cv: CV,
  rgb: Mat,
  band: FinishBand,
  plan: EnhancementPlan,
  dpi: number,
): Mat {
  const window = rgb.roi(
    new cv.Rect(0, band.windowTop, rgb.cols, band.windowRows),
  );
  const finished = enhanceColour(cv, window, plan, dpi);
  try {
    const own = band.top - band.windowTop;
    return finished.roi(new cv.Rect(0, own, finished.cols, band.rows));
  } finally {
    release(finished);
  }
}

export interface BandRequest {
  band: FinishBand;
  plan: EnhancementPlan;
  dpi: number;
}

function isPlan(value: unknown): value is EnhancementPlan {
  const plan = value as Partial<EnhancementPlan> | null;
  return (
    typeof plan === "object" &&
    plan !== null &&
    Number.isFinite(plan.gamma) &&
    Number.isFinite(plan.brightness) &&
    [plan.denoising, plan.protectSkin, plan.sharpening].every(
      (flag) => typeof flag === "boolean",
    )
  );
}

export function isBandRequest(value: unknown): value is BandRequest {
  const request = value as Partial<BandRequest> | null;
  return (
    isWindowBand(request?.band) &&
    isPlan(request?.plan) &&
    Number.isFinite(request?.dpi)
  );
}

// Rows of a continuous picture as pixel bytes of their own.
function rowPixels(image: Mat, top: number, rows: number): PixelImage {
  if (!image.isContinuous())
    throw new Error("Only continuous images go in bands");
  const rowBytes = image.cols * image.channels();
  const bytes = image.data.slice(top * rowBytes, (top + rows) * rowBytes);
  return {
    pieces: [bytes.buffer],
    width: image.cols,
    height: rows,
    channels: image.channels(),
  };
}

// A band's window of the picture as pixel bytes of their own, to be made elsewhere.
export function windowPixels(rgb: Mat, band: FinishBand): PixelImage {
  return rowPixels(rgb, band.windowTop, band.windowRows);
}

// Where the band was sent: its window made into the band's own finished rows, as pixel bytes.
// Takes the window over.
export function finishedBandPixels(
  cv: CV,
  window: Mat,
  band: FinishBand,
  plan: EnhancementPlan,
  dpi: number,
): PixelImage {
  if (window.rows !== band.windowRows) {
    release(window);
    throw new Error("A band's window does not match the band");
  }
  const finished = enhanceColour(cv, window, plan, dpi);
  try {
    return rowPixels(finished, band.top - band.windowTop, band.rows);
  } finally {
    release(finished);
  }
}

function placeBand(cv: CV, result: Mat, band: FinishBand, part: Mat): void {
  const target = result.roi(new cv.Rect(0, band.top, result.cols, band.rows));
  try {
    if (part.rows !== band.rows || part.cols !== result.cols)
      throw new Error("A finished band does not match its place");
    part.copyTo(target);
  } finally {
    release(part, target);
  }
}

const overlaps = (band: FinishBand, other: FinishBand) =>
  other.windowTop < band.top + band.rows &&
  band.top < other.windowTop + other.windowRows;

// The finished bands written back over the picture's own rows, so that no second picture of its
// size is needed: a band's rows are written once every band whose window holds them has been
// made, since its window was read by then. Until then a finished band waits here.
class BandsInPlace {
  private readonly waiting = new Map<FinishBand, Mat>();
  private readonly made = new Set<FinishBand>();

  constructor(
    private readonly cv: CV,
    private readonly picture: Mat,
    private readonly bands: FinishBand[],
  ) {}

  finished(band: FinishBand, part: Mat): void {
    this.made.add(band);
    this.waiting.set(band, part);
    for (const [each, waiting] of [...this.waiting]) {
      if (!this.isFree(each)) continue;
      this.waiting.delete(each);
      placeBand(this.cv, this.picture, each, waiting);
    }
  }

  release(): void {
    for (const part of this.waiting.values()) release(part);
    this.waiting.clear();
  }

  private isFree(band: FinishBand): boolean {
    return this.bands.every(
      (other) => this.made.has(other) || !overlaps(band, other),
    );
  }
}

// Bands of about this many bytes of the picture: each step's temporaries are then of this size
// rather than of the whole picture's, wherever the band is made.
export const FINISH_BAND_BYTES = 4 * 1024 * 1024;

// The colour steps of the plan over the picture in bands, made by the lanes given, each lane
// one band at a time. A lane that hands its bands elsewhere is listed once for each band it
// may have on its way. Takes the colour channels over and answers them finished, in place.
export async function enhanceColourInBands(
  cv: CV,
  rgb: Mat,
  plan: EnhancementPlan,
  dpi: number,
  lanes: BandFinisher[],
  bandBytes: number = FINISH_BAND_BYTES,
): Promise<Mat> {
  const bands = finishBandsOf(
    rgb.rows,
    windowBandCount(rgb, lanes.length, bandBytes),
  );
  if (bands.length === 1) return enhanceColour(cv, rgb, plan, dpi);
  const inPlace = new BandsInPlace(cv, rgb, bands);
  try {
    await runLanes(
      [...bands],
      lanes.map(
        (lane) => async (band) =>
          inPlace.finished(band, await lane(rgb, band, plan, dpi)),
      ),
    );
    return rgb;
  } catch (error) {
    release(rgb);
    throw error;
  } finally {
    inPlace.release();
  }
}
