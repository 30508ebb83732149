// The print worker's encode workers: plain workers without the image runtime, each encoding one
// band of the printed page at a time with the web view's own JPEG encoder. They serve one page:
// started when it is asked for, so that they are ready once its drawing begins, and ended once
// it is made or has failed.
import type { BandLane } from "../print/pageBands";
import { MCU_ROWS } from "../print/pageBands";
import encoderScript from "./bandEncoder?worker&url";
import type { BandScan } from "./jpegBands";
import type { WorkerReply } from "./workerMessages";

// The page thread and this worker keep a core each; the rest encode, up to four, each holding
// two bands and its encoder's working memory.
const MOST_ENCODERS = 4;

export function bandEncoderCount(cores: number | undefined): number {
  const spare = (Math.floor(cores ?? 1) || 1) - 2;
  return Math.max(1, Math.min(MOST_ENCODERS, spare));
}

// What an encode worker is sent: a band's pixels, taken over, the index of its first block row
// in the page and the JPEG quality.
export interface BandToEncode {
  bitmap: ImageBitmap;
  firstMcuRow: number;
  quality: number;
}

interface Encoder {
  worker: Worker;
  pending: Map<string, (reply: WorkerReply) => void>;
}

let encoders: Encoder[] = [];
let counter = 0;

const failure = (id: string, error: string): WorkerReply => ({
  type: "error",
  error,
  id,
});

// An encoder that fails is ended, and its waiting bands fail with it.
function drop(encoder: Encoder, reason: string): void {
  encoder.worker.terminate();
  encoders = encoders.filter((each) => each !== encoder);
  for (const [id, settle] of encoder.pending) settle(failure(id, reason));
  encoder.pending.clear();
}

function startEncoder(worker: Worker): Encoder {
  const encoder: Encoder = { worker, pending: new Map() };
  worker.onmessage = ({ data }: MessageEvent<WorkerReply>) => {
    const settle = encoder.pending.get(data?.id);
    encoder.pending.delete(data?.id);
    settle?.(data);
  };
  worker.onerror = (event) => {
    event.preventDefault();
    drop(encoder, `Band encoder failed: ${event.message || "no reason"}`);
  };
  return encoder;
}

export type EncoderMaker = () => Worker;

// A module worker. Its script is named by its served path: this worker is a classic script,
// which has no module address to find it from.
const encoderWorker: EncoderMaker = () =>
  new Worker(encoderScript, { type: "module" });

// Starts the encoders this machine's cores call for, if they are not running yet.
export function startBandEncoders(
  cores: number | undefined,
  make: EncoderMaker = encoderWorker,
): void {
  const wanted = bandEncoderCount(cores);
  try {
    while (encoders.length < wanted) encoders.push(startEncoder(make()));
  } catch (error) {
    console.warn("Band encoders could not be started:", error);
  }
}

export function endBandEncoders(): void {
  for (const encoder of [...encoders]) drop(encoder, "Band encoder ended");
}

function encode(encoder: Encoder, band: BandToEncode): Promise<BandScan> {
  // An encoder dropped meanwhile would never answer.
  if (!encoders.includes(encoder)) {
    band.bitmap.close();
    return Promise.reject(new Error("Band encoder ended"));
  }
  counter += 1;
  const id = `encode_${counter}`;
  return new Promise((resolve, reject) => {
    encoder.pending.set(id, (reply) =>
      reply.type === "success"
        ? resolve(reply.data as BandScan)
        : reject(new Error(reply.error)),
    );
    encoder.worker.postMessage({ id, band }, [band.bitmap]);
  });
}

// Each encoder has a second band on its way while it encodes one, so that it never waits for
// the drawing between bands; the drawing waits once every encoder has two.
const BANDS_ON_THE_WAY = 2;

// The lanes of the running encoders, each listed once for every band it may have on its way.
export function bandEncoderLanes(
  quality: number,
): BandLane<ImageBitmap, BandScan>[] {
  return encoders.flatMap((encoder) =>
    Array<BandLane<ImageBitmap, BandScan>>(BANDS_ON_THE_WAY).fill(
      (bitmap, band) =>
        encode(encoder, {
          bitmap,
          firstMcuRow: band.top / MCU_ROWS,
          quality,
        }),
    ),
  );
}
