// The print analysis's whole numbers for one band of a photo's rows: sums, counts and
// histograms, each of which adds up over the bands to the same number over the whole photo. A
// band is measured on a window that reaches beyond its rows as far as the measures look, so
// that its rows count exactly as they do in the whole photo.
import { release, type CV, type Mat } from "./cv";
import { greyOf } from "./greyMeasures";
import { computeHistogramOfGrey } from "./histogram";
import { withRows } from "./rowBands";
import { isWindowBand, type WindowBand } from "./windowBands";
import { skinCountOfRgb, skyCountOfHsv, toRgb } from "./printDetectors";
import {
  addStepSums,
  noiseCountsOfRows,
  NO_STEPS,
  STEP_REACH_ROWS,
  stepSumsOfRows,
  type StepSums,
} from "./qualityMeasures";

// How far the edge check looks beyond a row: its gradient, and the comparison of each gradient
// with its neighbours'. The noise kernel looks one row further, the blur shares further still.
const EDGE_REACH_ROWS = 2;

export const ANALYSIS_REACH_ROWS = Math.max(STEP_REACH_ROWS, EDGE_REACH_ROWS);

// A detector's count, or the text of its failure: a detector that fails gives its default.
export type DetectorCount = { count: number } | { failure: string };

export interface BandTally {
  // Of the HSV form: the sums of hue, saturation and value, and of the value's squares.
  hsvSums: number[];
  valueSquares: number;
  // Sky-blue pixels among the band's rows in the photo's top half, skin-coloured pixels, and
  // the pixels the edge detector marks with both of its thresholds at the lower one.
  sky: DetectorCount;
  skin: DetectorCount;
  edgeCandidates: DetectorCount;
  greyCounts: number[];
  noiseCounts: number[];
  verticalSteps: StepSums;
  horizontalSteps: StepSums;
}

// The edge detector's lower threshold, which the text check uses.
export const EDGE_LOW = 50;

function counted(count: () => number): DetectorCount {
  try {
    return { count: count() };
  } catch (error) {
    return { failure: error instanceof Error ? error.message : String(error) };
  }
}

// The runtime gives means and standard deviations; the sums behind them are whole numbers, which
// rounding gives back exactly (see `sumOf`). The squares' sum comes back from the deviation and
// the mean: their rounding moves it by far less than 0.5 even for a photo of 100 megapixels.
function hsvTally(cv: CV, hsv: Mat) {
  const mean = new cv.Mat();
  const std = new cv.Mat();
  try {
    cv.meanStdDev(hsv, mean, std);
    const pixels = hsv.rows * hsv.cols;
    const [, , value] = mean.data64F;
    const deviation = std.data64F[2];
    return {
      hsvSums: Array.from(mean.data64F, (m) => Math.round(m * pixels)),
      valueSquares: Math.round((deviation ** 2 + value ** 2) * pixels),
    };
  } finally {
    release(mean, std);
  }
}

function toneAndSky(cv: CV, rgb: Mat, skyRows: number) {
  const hsv = new cv.Mat();
  try {
    cv.cvtColor(rgb, hsv, cv.COLOR_RGB2HSV);
    return {
      ...hsvTally(cv, hsv),
      sky: counted(() => skyCountOfHsv(cv, hsv, skyRows)),
    };
  } finally {
    release(hsv);
  }
}

// The colour measures of the band's own rows, an RGB(A) view; `skyRows` of them lie in the
// photo's top half. The HSV form is released before the skin's YCrCb form is made.
function colourTally(cv: CV, rgb: Mat, skyRows: number) {
  const toneSky = toneAndSky(cv, rgb, skyRows);
  return { ...toneSky, skin: counted(() => skinCountOfRgb(cv, rgb)) };
}

function edgeCandidates(cv: CV, grey: Mat, top: number, rows: number): number {
  const edges = new cv.Mat();
  try {
    cv.Canny(grey, edges, EDGE_LOW, EDGE_LOW);
    return withRows(cv, edges, top, rows, (own) => cv.countNonZero(own));
  } finally {
    release(edges);
  }
}

// The grey measures of `rows` rows from `top` of the window's grey form.
function greyTally(cv: CV, grey: Mat, top: number, rows: number) {
  return {
    greyCounts: withRows(cv, grey, top, rows, (own) =>
      computeHistogramOfGrey(cv, own),
    ),
    noiseCounts: noiseCountsOfRows(cv, grey, top, rows),
    verticalSteps: stepSumsOfRows(cv, grey, true, top, rows),
    horizontalSteps: stepSumsOfRows(cv, grey, false, top, rows),
    edgeCandidates: counted(() => edgeCandidates(cv, grey, top, rows)),
  };
}

// The tally of a band, from its window of a photo of `photoRows` rows: a 1-, 3- or 4-channel
// image of the window's rows, which is read and not kept.
export function tallyOfWindow(
  cv: CV,
  window: Mat,
  band: WindowBand,
  photoRows: number,
): BandTally {
  const own = band.top - band.windowTop;
  const skyRows = Math.min(band.rows, Math.floor(photoRows / 2) - band.top);
  const { rgb, mustDelete } =
    window.channels() === 1
      ? toRgb(window)
      : { rgb: window, mustDelete: false };
  let grey: Mat | null = null;
  try {
    const colour = withRows(cv, rgb, own, band.rows, (rows) =>
      colourTally(cv, rows, skyRows),
    );
    grey = greyOf(cv, window);
    return { ...colour, ...greyTally(cv, grey, own, band.rows) };
  } finally {
    if (mustDelete) release(rgb);
    release(grey);
  }
}

const addCounts = (a: number[], b: number[]) => a.map((v, i) => v + b[i]);

// The first failure wins: the detector then gives its default.
function addDetected(a: DetectorCount, b: DetectorCount): DetectorCount {
  if ("failure" in a) return a;
  if ("failure" in b) return b;
  return { count: a.count + b.count };
}

export function addTallies(a: BandTally, b: BandTally): BandTally {
  return {
    hsvSums: addCounts(a.hsvSums, b.hsvSums),
    valueSquares: a.valueSquares + b.valueSquares,
    sky: addDetected(a.sky, b.sky),
    skin: addDetected(a.skin, b.skin),
    edgeCandidates: addDetected(a.edgeCandidates, b.edgeCandidates),
    greyCounts: addCounts(a.greyCounts, b.greyCounts),
    noiseCounts: addCounts(a.noiseCounts, b.noiseCounts),
    verticalSteps: addStepSums(a.verticalSteps, b.verticalSteps),
    horizontalSteps: addStepSums(a.horizontalSteps, b.horizontalSteps),
  };
}

export const EMPTY_TALLY: BandTally = {
  hsvSums: [0, 0, 0],
  valueSquares: 0,
  sky: { count: 0 },
  skin: { count: 0 },
  edgeCandidates: { count: 0 },
  greyCounts: Array<number>(256).fill(0),
  noiseCounts: Array<number>(256).fill(0),
  verticalSteps: NO_STEPS,
  horizontalSteps: NO_STEPS,
};

const isCount = (value: unknown) =>
  Number.isInteger(value) && Number(value) >= 0;

const isCounts = (value: unknown, length: number) =>
  Array.isArray(value) && value.length === length && value.every(isCount);

function isDetectorCount(value: unknown): value is DetectorCount {
  const count = value as { count?: unknown; failure?: unknown } | null;
  return (
    typeof count === "object" &&
    count !== null &&
    (isCount(count.count) || typeof count.failure === "string")
  );
}

function isStepSums(value: unknown): value is StepSums {
  const sums = value as Partial<StepSums> | null;
  return (
    typeof sums === "object" &&
    sums !== null &&
    [sums.pairs, sums.steps, sums.taken].every(isCount)
  );
}

// Whether a band worker's reply is a tally.
export function isBandTally(value: unknown): value is BandTally {
  const tally = value as Partial<BandTally> | null;
  return (
    typeof tally === "object" &&
    tally !== null &&
    isCounts(tally.hsvSums, 3) &&
    isCount(tally.valueSquares) &&
    [tally.sky, tally.skin, tally.edgeCandidates].every(isDetectorCount) &&
    isCounts(tally.greyCounts, 256) &&
    isCounts(tally.noiseCounts, 256) &&
    isStepSums(tally.verticalSteps) &&
    isStepSums(tally.horizontalSteps)
  );
}

export interface AnalysisBandRequest {
  band: WindowBand;
  photoRows: number;
}

// Whether a request is a band of a photo whose window is the image sent.
export function isAnalysisBandRequest(
  value: unknown,
  window: Mat,
): value is AnalysisBandRequest {
  const request = value as Partial<AnalysisBandRequest> | null;
  return (
    isWindowBand(request?.band) &&
    request.band.windowRows === window.rows &&
    isCount(request.photoRows) &&
    request.band.windowTop + request.band.windowRows <=
      (request.photoRows as number)
  );
}
