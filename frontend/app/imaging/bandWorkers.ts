// The print worker's band workers: copies of the image worker that it starts itself, each with
// its own runtime, and that make bands of the print enhancement's analysis and colour steps
// beside it. They are started while a page's photo is decoded and then stay as long as the print
// worker does, which is kept warm for a short while after a print: a run of prints finds them
// loaded, where each new one would take longer to load its runtime than the photo takes to
// decode. They end with the print worker; a large page's, unless its photo is small, all but two
// once it is analysed and the rest once its colour steps are made, so that its drawing has their
// memory.
import { measureInBands, tallyHere, type BandTallier } from "./analysisBands";
import { isBandTally } from "./analysisTally";
import type { CV, Mat } from "./cv";
import {
  enhanceColourInBands,
  finishBandHere,
  windowPixels,
  type BandFinisher,
} from "./finishBands";
import { matFromPixelImage } from "./pixelImages";
import type { ColourFinisher, SharedSteps } from "./printPipeline";
import {
  PRINT_ANALYSIS_BAND,
  PRINT_BAND,
  WORKER_RUNTIME,
  type WorkerReply,
} from "./workerMessages";

// Beyond four, the bands gain little on the machines measured, and each worker holds a runtime.
const MOST_WORKERS = 4;

// A band worker holds a runtime of its own, and the page's canvas and its encoding grow with the
// page: all the band workers stay after the colour steps of pages of up to this many pixels
// (Letter at 300 dpi has 8.4 million, at 600 dpi 33.7 million). A larger page keeps two of them
// for its colour steps once it is analysed, and none once those are made, before it is drawn.
// A 24 MP photo on Letter at 600 dpi (20 million pixels finished), three prints after others,
// took 2.5–3.9 s with its colour steps made here alone, at peaks of 918–1030 MB; 1.6–2.4 s
// with two band workers beside, at 1021–1204 MB; 1.8–2.3 s with three, at 1043–1226 MB, more
// often over the 1.2 GB a print may take. One beside brought no lower peak that could be told
// from the spread between prints (1.97 s, at 990–1136 MB).
export const BAND_WORKERS_UP_TO_PAGE_PIXELS = 16e6;
const LARGE_PAGE_COLOUR_WORKERS = 2;
// Except for a photo of up to this many pixels: one the page enlarges is finished at its own
// size, and band workers kept also spare the next print their runtimes' start. A 12 MP photo on
// Letter at 600 dpi (11.3 million pixels finished), printed three times in a row, took 1.99 and
// 3.11 s with none kept, 1.72 and 3.06 s with one, and 1.54–1.66 s with all three (peaks of
// 1044–1179 MB).
export const BAND_WORKERS_UP_TO_PHOTO_PIXELS = 12e6;

// The workers that share the analysis' bands, this one included: one per core, at most four.
export function bandWorkerCount(cores: number | undefined): number {
  return Math.max(1, Math.min(MOST_WORKERS, Math.floor(cores ?? 1) || 1));
}

// Whether the band workers stay after the colour steps of a photo of this many pixels on the
// page.
export const keepsBandWorkers = (pagePixels: number, photoPixels: number) =>
  pagePixels <= BAND_WORKERS_UP_TO_PAGE_PIXELS ||
  photoPixels <= BAND_WORKERS_UP_TO_PHOTO_PIXELS;

interface BandWorker {
  worker: Worker;
  pending: Map<
    string,
    { resolve: (data: unknown) => void; reject: (error: Error) => void }
  >;
}

let helpers: BandWorker[] = [];
let counter = 0;
let pagePixelsOfPrint = 0;

function settle(helper: BandWorker, reply: WorkerReply): void {
  const request = helper.pending.get(reply?.id);
  if (!request) return;
  helper.pending.delete(reply.id);
  if (reply.type === "success") request.resolve(reply.data);
  else request.reject(new Error(reply.error));
}

// A band worker that fails is ended; its waiting bands fail and are made here instead.
function drop(helper: BandWorker, reason: Error): void {
  helper.worker.terminate();
  helpers = helpers.filter((each) => each !== helper);
  for (const request of helper.pending.values()) request.reject(reason);
  helper.pending.clear();
}

function startHelper(
  script: string,
  module: WebAssembly.Module | null,
): BandWorker {
  // A classic worker, as the page starts the print worker itself.
  const worker = new Worker(script);
  const helper: BandWorker = { worker, pending: new Map() };
  worker.onmessage = (event: MessageEvent<WorkerReply>) =>
    settle(helper, event.data);
  worker.onerror = (event) => {
    console.warn("Band worker error:", event);
    drop(helper, new Error("Band worker error"));
  };
  worker.postMessage({ type: WORKER_RUNTIME, data: { module }, id: "runtime" });
  return helper;
}

// Starts the band workers this machine's cores call for, if they are not running yet, with the
// compiled runtime this worker has, so that they load while the photo is still being decoded.
export function startBandWorkers(
  script: string,
  cores: number | undefined,
  pagePixels: number,
  module: WebAssembly.Module | null,
): void {
  const wanted = bandWorkerCount(cores) - 1;
  pagePixelsOfPrint = pagePixels;
  try {
    while (helpers.length < wanted) helpers.push(startHelper(script, module));
  } catch (error) {
    console.warn("Band workers could not be started:", error);
  }
}

// Ends the band workers beyond the first `kept`.
function endBandWorkers(kept = 0): void {
  for (const helper of helpers.slice(kept))
    drop(helper, new Error("Band worker ended"));
}

function request(
  helper: BandWorker,
  type: string,
  data: Record<string, unknown>,
  transfer: Transferable[],
): Promise<unknown> {
  // A worker dropped meanwhile would never answer.
  if (!helpers.includes(helper))
    return Promise.reject(new Error("Band worker ended"));
  counter += 1;
  const id = `band_${counter}`;
  return new Promise((resolve, reject) => {
    helper.pending.set(id, { resolve, reject });
    helper.worker.postMessage({ type, data, id }, transfer);
  });
}

function withHelper<T>(
  helper: BandWorker,
  send: (helper: BandWorker) => Promise<T>,
  here: () => T,
): Promise<T> {
  return send(helper).catch((error) => {
    console.warn("Band worker failed, making its band here:", error);
    return here();
  });
}

// A band made by a band worker, or here when that fails.
function finisherOf(cv: CV, helper: BandWorker): BandFinisher {
  return (rgb, band, plan, dpi) =>
    withHelper(
      helper,
      async (worker) => {
        const image = windowPixels(rgb, band);
        const reply = await request(
          worker,
          PRINT_BAND,
          { image, band, plan, dpi },
          image.pieces,
        );
        return matFromPixelImage(cv, reply);
      },
      () => finishBandHere(cv, rgb, band, plan, dpi),
    );
}

// A band's tally made by a band worker, or here when that fails.
function tallierOf(cv: CV, helper: BandWorker): BandTallier {
  return (image, band) =>
    withHelper(
      helper,
      async (worker) => {
        const pixels = windowPixels(image, band);
        const reply = await request(
          worker,
          PRINT_ANALYSIS_BAND,
          { image: pixels, band, photoRows: image.rows },
          pixels.pieces,
        );
        if (!isBandTally(reply)) throw new Error("A band worker sent no tally");
        return reply;
      },
      () => tallyHere(cv, image, band),
    );
}

// A band made here waits for a turn of this worker's own messages first, so that the band
// workers' answers are taken in and their next bands sent before this one holds the thread.
const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

// Each band worker has a second band on its way while it makes one, so that it never waits for
// this worker between bands.
const BANDS_ON_THE_WAY = 2;

// The lanes of the band workers, each listed once for every band it may have on its way.
function helperLanes<L>(make: (helper: BandWorker) => L): L[] {
  return helpers.flatMap((helper) =>
    Array<L>(BANDS_ON_THE_WAY).fill(make(helper)),
  );
}

// The colour steps shared between the band workers and this one.
export const finishColourInBands: ColourFinisher = async (
  cv,
  rgb,
  plan,
  dpi,
) => {
  const here: BandFinisher = async (...args) => {
    await nextTask();
    return finishBandHere(cv, ...args);
  };
  const lanes = helperLanes((helper) => finisherOf(cv, helper));
  const photoPixels = rgb.cols * rgb.rows;
  try {
    return await enhanceColourInBands(cv, rgb, plan, dpi, [...lanes, here]);
  } finally {
    if (!keepsBandWorkers(pagePixelsOfPrint, photoPixels)) endBandWorkers();
  }
};

// The analysis shared between the band workers and this one. Bands cross to band workers only
// as the rows of a continuous photo.
async function measureInSharedBands(cv: CV, image: Mat) {
  const here: BandTallier = async (photo, band) => {
    await nextTask();
    return tallyHere(cv, photo, band);
  };
  const lanes = image.isContinuous()
    ? helperLanes((helper) => tallierOf(cv, helper))
    : [];
  try {
    return await measureInBands(cv, image, [...lanes, here]);
  } finally {
    if (!keepsBandWorkers(pagePixelsOfPrint, image.cols * image.rows))
      endBandWorkers(LARGE_PAGE_COLOUR_WORKERS);
  }
}

export const SHARED_STEPS: SharedSteps = {
  measure: measureInSharedBands,
  finishColour: finishColourInBands,
};
