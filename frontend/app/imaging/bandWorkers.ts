// The print worker's band workers: copies of the image worker that it starts itself, each with
// its own runtime, and that make bands of the print enhancement's colour steps beside it. They
// serve one page: started while its photo is decoded, ended once it is made, so that only the
// print worker's own heap stays between prints.
import type { CV } from "./cv";
import {
  enhanceColourInBands,
  finishBandHere,
  windowPixels,
  type BandFinisher,
} from "./finishBands";
import { matFromPixelImage } from "./pixelImages";
import type { ColourFinisher } from "./printPipeline";
import { PRINT_BAND, WORKER_RUNTIME, type WorkerReply } from "./workerMessages";

// Beyond four, the bands gain little on the machines measured, and each worker holds a runtime.
const MOST_WORKERS = 4;

// The workers that share the bands, this one included: one per core, at most four.
export function bandWorkerCount(cores: number | undefined): number {
  return Math.max(1, Math.min(MOST_WORKERS, Math.floor(cores ?? 1) || 1));
}

interface BandWorker {
  worker: Worker;
  pending: Map<
    string,
    { resolve: (data: unknown) => void; reject: (error: Error) => void }
  >;
}

let helpers: BandWorker[] = [];
let counter = 0;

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
  module: WebAssembly.Module | null,
): void {
  const wanted = bandWorkerCount(cores) - 1;
  try {
    while (helpers.length < wanted) helpers.push(startHelper(script, module));
  } catch (error) {
    console.warn("Band workers could not be started:", error);
  }
}

export function endBandWorkers(): void {
  for (const helper of [...helpers])
    drop(helper, new Error("Band worker ended"));
}

function request(
  helper: BandWorker,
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
    helper.worker.postMessage({ type: PRINT_BAND, data, id }, transfer);
  });
}

// A band made by a band worker, or here when that fails.
function finisherOf(cv: CV, helper: BandWorker): BandFinisher {
  return async (rgb, band, plan, dpi) => {
    try {
      const image = windowPixels(rgb, band);
      const reply = await request(
        helper,
        { image, band, plan, dpi },
        image.pieces,
      );
      return matFromPixelImage(cv, reply);
    } catch (error) {
      console.warn("Band worker failed, making its band here:", error);
      return finishBandHere(cv, rgb, band, plan, dpi);
    }
  };
}

// A band made here waits for a turn of this worker's own messages first, so that the band
// workers' answers are taken in and their next bands sent before this one holds the thread.
const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

// Each band worker has a second band on its way while it makes one, so that it never waits for
// this worker between bands.
const BANDS_ON_THE_WAY = 2;

// The colour steps shared between the band workers and this one.
export const finishColourInBands: ColourFinisher = (cv, rgb, plan, dpi) => {
  const here: BandFinisher = async (...args) => {
    await nextTask();
    return finishBandHere(cv, ...args);
  };
  const lanes = helpers.flatMap((helper) =>
    Array<BandFinisher>(BANDS_ON_THE_WAY).fill(finisherOf(cv, helper)),
  );
  return enhanceColourInBands(cv, rgb, plan, dpi, [...lanes, here]);
};
