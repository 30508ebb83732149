// The page's side of the image worker: creating it, sending requests and matching replies.
import { matToDataURL } from "./canvasImages";
import { isMat } from "./cv";
import { compiledImageLibrary } from "./imageLibrary";
import {
  WORKER_RUNTIME,
  type WorkerReply,
  type WorkerRequest,
} from "./workerMessages";

export const WORKER_READY_DELAY_MS = 100;
export const WORKER_REQUEST_TIMEOUT_MS = 30_000;
// How long the worker stays after a job for the next one.
export const WARM_WORKER_MS = 20_000;

interface Pending {
  resolve: (data: unknown) => void;
  reject: (error: Error) => void;
  timer: ReturnType<typeof setTimeout>;
}

interface Creation {
  reject: (error: unknown) => void;
  timer: ReturnType<typeof setTimeout>;
}

let worker: Worker | null = null;
let isReady = false;
let endWhenIdle = false;
// How long the worker may stay without a request before it is ended (null: for good), and the
// timer that ends it.
let idleLimitMs: number | null = null;
let idleTimer: ReturnType<typeof setTimeout> | null = null;
let creation: Creation | null = null;
// The creation's promise, while `creation` is set.
let starting: Promise<void> = Promise.resolve();
let counter = 0;
const WORKER_ENDED = new Error("Web Worker ended");
const pending = new Map<string, Pending>();

function settle(id: string): Pending | undefined {
  const request = pending.get(id);
  if (!request) return undefined;
  pending.delete(id);
  clearTimeout(request.timer);
  if (pending.size === 0) {
    if (endWhenIdle) discardWorker(WORKER_ENDED);
    else armIdleEnd();
  }
  return request;
}

function clearIdleTimer(): void {
  if (idleTimer) clearTimeout(idleTimer);
  idleTimer = null;
}

// The idle time starts again whenever the worker has nothing left to answer.
function armIdleEnd(): void {
  clearIdleTimer();
  if (idleLimitMs === null || !worker || pending.size > 0) return;
  idleTimer = setTimeout(() => {
    idleTimer = null;
    if (pending.size === 0) discardWorker(WORKER_ENDED);
  }, idleLimitMs);
}

function handleReply(event: MessageEvent<WorkerReply>): void {
  const reply = event.data;
  const request = settle(reply?.id);
  if (!request) return;
  if (reply.type === "success") request.resolve(reply.data);
  else request.reject(new Error(reply.error));
}

// A worker that failed or stopped answering is ended, so that its runtime's memory goes, and
// every request still waiting on it fails at once.
function discardWorker(reason: Error): void {
  worker?.terminate();
  worker = null;
  isReady = false;
  endWhenIdle = false;
  idleLimitMs = null;
  clearIdleTimer();
  if (creation) {
    clearTimeout(creation.timer);
    creation.reject(reason);
    creation = null;
  }
  for (const id of [...pending.keys()]) settle(id)?.reject(reason);
}

// The runtime's heap grows to the largest picture a job gave it and never shrinks: after a job
// the worker is ended, so that the memory goes with it; the next request starts a new worker.
// Without an idle time it is ended at once or when its last request is answered. With one it
// stays warm for the next job, whose requests then find its heap already grown, and is ended
// once it has had nothing to answer for that long.
export function endImageWorker(afterIdleMs = 0): void {
  if (!worker) return;
  if (afterIdleMs > 0) {
    idleLimitMs = afterIdleMs;
    armIdleEnd();
  } else if (pending.size === 0) discardWorker(WORKER_ENDED);
  else endWhenIdle = true;
}

function handleError(event: Event): void {
  console.error("Web Worker error:", event);
  discardWorker(new Error("Web Worker error"));
}

// A new worker's runtime starts loading at once, from the page's compiled runtime when the
// page has one; a module that cannot be handed over leaves the worker to compile its own.
function startRuntime(target: Worker): void {
  const message = (module: WebAssembly.Module | null) => ({
    type: WORKER_RUNTIME,
    data: { module },
    id: "runtime",
  });
  try {
    target.postMessage(message(compiledImageLibrary()));
  } catch (error) {
    console.warn(
      "Web Worker: the compiled runtime was not handed over:",
      error,
    );
    target.postMessage(message(null));
  }
}

function createWorker(): Worker {
  const created = new Worker(new URL("./imageWorker.ts", import.meta.url));
  startRuntime(created);
  return created;
}

// A worker still starting is waited for, so that its first request finds it ready.
export function initImageWorker(): Promise<void> {
  if (creation) return starting;
  if (isReady || worker) return Promise.resolve();
  try {
    worker = createWorker();
  } catch (error) {
    console.error("Failed to initialize Web Worker:", error);
    return Promise.reject(error);
  }
  worker.onmessage = handleReply;
  worker.onerror = handleError;
  starting = new Promise<void>((resolve, reject) => {
    const timer = setTimeout(() => {
      creation = null;
      isReady = true;
      resolve();
    }, WORKER_READY_DELAY_MS);
    creation = { reject, timer };
  });
  return starting;
}

function nextId(): string {
  counter += 1;
  return `req_${Date.now()}_${counter}`;
}

function withSourceAsDataUrl(
  data: Record<string, unknown>,
): Record<string, unknown> {
  if (!isMat(data.src)) return data;
  try {
    return { ...data, src: matToDataURL(data.src, "image/png", 0.92) };
  } catch (error) {
    console.error("Failed to convert Mat to dataURL for worker:", error);
    throw error instanceof Error
      ? error
      : new Error("Mat to dataURL conversion failed");
  }
}

// `transfer` lists buffers of `data` that move to the worker instead of being copied.
export function postWorkerRequest(
  type: string,
  data: Record<string, unknown>,
  transfer: Transferable[] = [],
): Promise<unknown> {
  const target = worker;
  if (!target || !isReady)
    return Promise.reject(new Error("Web Worker not ready"));
  const id = nextId();
  let message: WorkerRequest;
  try {
    message = { type, data: withSourceAsDataUrl(data), id };
  } catch (error) {
    return Promise.reject(error);
  }
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      if (!settle(id)) return;
      const timeout = new Error("Worker request timeout");
      reject(timeout);
      discardWorker(timeout);
    }, WORKER_REQUEST_TIMEOUT_MS);
    pending.set(id, { resolve, reject, timer });
    clearIdleTimer();
    try {
      target.postMessage(message, transfer);
    } catch (error) {
      // A message that cannot be posted is this request's failure, not the worker's: left
      // pending, its timer would end a healthy worker.
      settle(id);
      reject(error);
    }
  });
}
