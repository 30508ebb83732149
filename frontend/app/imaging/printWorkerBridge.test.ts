// The page's side of the print operations: what it sends to the worker, what it makes of the
// replies, and when it measures and enhances on the page thread instead.
import {
  afterEach,
  beforeAll,
  beforeEach,
  describe,
  expect,
  it,
  vi,
} from "vitest";
import type { CV, Mat } from "./cv";
import type { PixelImage } from "./pixelImages";
import { WORKER_RUNTIME } from "./workerMessages";
import { measureForPrint } from "./analysisBands";
import type { ImageAnalysis } from "./printMeasures";
import {
  captureCanvas,
  makeImage,
  printOptions,
  realRuntime,
  RUNTIME_LOAD_MS,
} from "./testImages";

class FakeWorker {
  static instances: FakeWorker[] = [];
  posted: { message: Record<string, unknown>; transfer: unknown[] }[] = [];
  terminated = false;
  onmessage: ((event: { data: unknown }) => void) | null = null;
  onerror: ((event: unknown) => void) | null = null;
  constructor() {
    FakeWorker.instances.push(this);
  }
  // Requests only: the bridge's own first message starts the runtime.
  postMessage(message: Record<string, unknown>, transfer: unknown[]) {
    if (message.type !== WORKER_RUNTIME)
      this.posted.push({ message, transfer });
  }
  terminate() {
    this.terminated = true;
  }
  reply(data: unknown) {
    this.onmessage?.({ data });
  }
}

let cv: CV;
let photo: Mat;
beforeAll(async () => {
  cv = await realRuntime();
  photo = makeImage(cv, 12, 10, 4, (x, y) => [x * 20, y * 25, 90, 200]);
}, RUNTIME_LOAD_MS);

beforeEach(() => {
  vi.resetModules();
  vi.useFakeTimers();
  vi.setSystemTime(new Date("2026-01-02T03:04:05.678Z"));
  FakeWorker.instances = [];
  vi.stubGlobal("Worker", FakeWorker);
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
  vi.spyOn(console, "error").mockImplementation(() => undefined);
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const OPTIONS = printOptions(600);
const ANALYSIS_WARNING =
  "Web Worker print analysis failed, falling back to page thread:";
const ENHANCEMENT_WARNING =
  "Web Worker print enhancement failed, falling back to page thread:";

// Starts the call and lets the worker become ready; the request is then posted.
async function started<T>(call: () => Promise<T>) {
  const result = call();
  await vi.advanceTimersByTimeAsync(100);
  return { result, worker: FakeWorker.instances[0] };
}

const analysis = () => import("./printAnalysis");
const enhancement = () => import("./printEnhance");
const pageAnalysis = () => measureForPrint(cv, photo);

describe("the print analysis through the worker", () => {
  it("sends the pixels as transferred buffers and takes the worker's analysis", async () => {
    const { analyzeImageForPrint } = await analysis();
    const { result, worker } = await started(() => analyzeImageForPrint(photo));
    const [{ message, transfer }] = worker.posted;
    const data = message.data as { image: PixelImage };
    expect(message).toMatchObject({
      type: "analyzeForPrint",
      id: `req_${Date.now()}_1`,
    });
    expect(data.image).toMatchObject({ width: 12, height: 10, channels: 4 });
    expect(transfer).toEqual(data.image.pieces);
    expect(Array.from(new Uint8Array(data.image.pieces[0]))).toEqual(
      Array.from(photo.data),
    );
    const fromWorker = { ...pageAnalysis(), brightness: 0.125 };
    worker.reply({ type: "success", data: fromWorker, id: message.id });
    await expect(result).resolves.toEqual(fromWorker);
    expect(console.warn).not.toHaveBeenCalled();
  });

  it.each<[string, (worker: FakeWorker, id: string) => Promise<void>]>([
    [
      "an error reply",
      async (worker, id) =>
        worker.reply({ type: "error", error: "out of memory", id }),
    ],
    [
      "a reply without an analysis",
      async (worker, id) => worker.reply({ type: "success", data: "x", id }),
    ],
    ["the worker's error event", async (worker) => worker.onerror?.({})],
    [
      "no reply within 30 s",
      async (worker, id) => {
        await vi.advanceTimersByTimeAsync(30_000);
        expect(worker.terminated).toBe(true);
        worker.reply({ type: "success", data: "late", id });
      },
    ],
  ])("measures on the page thread after %s", async (_name, fail) => {
    const { analyzeImageForPrint } = await analysis();
    const { result, worker } = await started(() => analyzeImageForPrint(photo));
    await fail(worker, worker.posted[0].message.id as string);
    await expect(result).resolves.toEqual(pageAnalysis());
    expect(console.warn).toHaveBeenCalledTimes(1);
    expect(console.warn).toHaveBeenCalledWith(
      ANALYSIS_WARNING,
      expect.any(Error),
    );
  });

  it("measures on the page thread when no worker can be made", async () => {
    vi.stubGlobal(
      "Worker",
      class {
        constructor() {
          throw new Error("no workers");
        }
      },
    );
    const { analyzeImageForPrint } = await analysis();
    await expect(analyzeImageForPrint(photo)).resolves.toEqual(pageAnalysis());
    expect(console.warn).toHaveBeenCalledWith(
      ANALYSIS_WARNING,
      expect.objectContaining({ message: "no workers" }),
    );
  });

  it("fails before any request when the runtime is not usable", async () => {
    vi.doMock("./imageLibrary", async (original) => ({
      ...(await original<typeof import("./imageLibrary")>()),
      isImageLibraryAvailable: () => false,
    }));
    try {
      const { analyzeImageForPrint } = await analysis();
      await expect(analyzeImageForPrint(photo)).rejects.toThrow(
        "OpenCV is not ready",
      );
      expect(FakeWorker.instances).toEqual([]);
    } finally {
      vi.doUnmock("./imageLibrary");
    }
  });
});

describe("the print enhancement through the worker", () => {
  it("sends pixels and options and builds the result from the reply", async () => {
    const { enhanceImageProfessional } = await enhancement();
    const { result, worker } = await started(() =>
      enhanceImageProfessional(photo, OPTIONS),
    );
    const [{ message, transfer }] = worker.posted;
    const data = message.data as { image: PixelImage };
    expect(message).toMatchObject({
      type: "enhanceForPrint",
      data: { options: OPTIONS },
    });
    expect(transfer).toEqual(data.image.pieces);
    const reply = {
      dataUrl: "data:image/jpeg;base64,SlBH",
      analysis: pageAnalysis() as ImageAnalysis,
      appliedSettings: {
        brightness: 20,
        contrast: 0,
        saturation: 0,
        sharpening: true,
        denoising: false,
      },
    };
    worker.reply({ type: "success", data: reply, id: message.id });
    const enhanced = await result;
    expect(Object.keys(enhanced)).toEqual([
      "success",
      "dataUrl",
      "analysis",
      "appliedSettings",
      "processingTime",
    ]);
    expect(enhanced).toEqual({
      success: true,
      ...reply,
      processingTime: expect.any(Number),
    });
  });

  it("enhances on the page thread after an error reply, and numbers requests across operations", async () => {
    const capture = captureCanvas("data:image/jpeg;base64,UEFHRQ==");
    const { analyzeImageForPrint } = await analysis();
    const { enhanceImageProfessional } = await enhancement();
    const first = await started(() => analyzeImageForPrint(photo));
    const firstId = first.worker.posted[0].message.id as string;
    first.worker.reply({ type: "success", data: pageAnalysis(), id: firstId });
    await first.result;
    const result = enhanceImageProfessional(photo, OPTIONS);
    await vi.advanceTimersByTimeAsync(0);
    const { message } = first.worker.posted[1];
    expect([firstId, message.id]).toEqual([
      expect.stringMatching(/_1$/),
      expect.stringMatching(/_2$/),
    ]);
    first.worker.reply({ type: "error", error: "no memory", id: message.id });
    const enhanced = await result;
    expect(enhanced).toMatchObject({
      success: true,
      dataUrl: "data:image/jpeg;base64,UEFHRQ==",
      analysis: pageAnalysis(),
    });
    expect(capture.quality).toBe(0.95);
    expect(console.warn).toHaveBeenCalledWith(
      ENHANCEMENT_WARNING,
      expect.objectContaining({ message: "no memory" }),
    );
  });

  it("reports the page thread's failure as a failed result when the fallback fails too", async () => {
    const { enhanceImageProfessional } = await enhancement();
    vi.spyOn(cv, "LUT").mockImplementation(() => {
      throw new Error("table failure");
    });
    const { result, worker } = await started(() =>
      enhanceImageProfessional(photo, OPTIONS),
    );
    const id = worker.posted[0].message.id;
    worker.reply({ type: "error", error: "table failure", id });
    await expect(result).resolves.toMatchObject({
      success: false,
      dataUrl: "",
      error: "table failure",
    });
    expect(console.error).toHaveBeenCalledWith(
      "Professional image enhancement failed:",
      expect.any(Error),
    );
  });
});
