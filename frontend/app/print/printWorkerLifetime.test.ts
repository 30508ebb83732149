// The print's image worker outlives a job only briefly: a run of prints shares one worker, which
// is ended once no print has come for a while, so that its runtime's grown heap goes with it; a
// worker that failed its job is ended at once, and the next job gets a new one.
import {
  afterEach,
  beforeAll,
  beforeEach,
  describe,
  expect,
  it,
  vi,
} from "vitest";
import type { CV, Mat } from "../imaging/cv";
import { endImageWorker, WARM_WORKER_MS } from "../imaging/imageWorkerBridge";
import { planInWorker } from "../imaging/enhancementPlanning";
import { deepCopy } from "../imaging/matCopies";
import { makeImage, realRuntime, RUNTIME_LOAD_MS } from "../imaging/testImages";
import {
  DEFAULT_AUTO_ENHANCE_OPTIONS,
  planEnhancement,
} from "../imaging/toneEnhance";
import type { WorkerReply, WorkerRequest } from "../imaging/workerMessages";
import { createMessageHandler } from "../imaging/workerProtocol";
import { fakeCanvases, type FakeCanvases } from "./pageCanvasFake";
import { replayOperationsForPrintProfessional } from "./printComposition";
import { DEFAULT_PRINT_SETTINGS } from "./printSettings";

const PHOTO = "data:image/jpeg;base64,SOURCE";
const SOURCE = { photo: PHOTO, again: async () => PHOTO };
const WORKER_PAGE = { posted: "worker-page" };

let runtime: CV;
let photo: Mat;
vi.mock(import("../imaging/canvasImages"), async (original) => ({
  ...(await original()),
  loadImageElement: vi.fn(async (url: string) => ({ src: url }) as never),
}));
vi.mock(import("../imaging/bandedDecode"), () => ({
  matFromImageInBands: vi.fn(async () => deepCopy(photo)),
}));

// Runs the worker's own message handling in this thread; its page is a fixed page, posted, or a
// failure when the worker is told to fail.
class LoopbackWorker {
  static instances: LoopbackWorker[] = [];
  static failing = false;
  terminated = false;
  onmessage: ((event: { data: unknown }) => void) | null = null;
  onerror: ((event: unknown) => void) | null = null;
  private handle = createMessageHandler({
    loadRuntime: async () => runtime,
    decode: async () => deepCopy(photo),
    encodePng: async () => "",
    encodeJpeg: async () => "",
    composePage: async () => {
      if (LoopbackWorker.failing) throw new Error("worker out of memory");
      return "data:image/jpeg;base64,WORKER";
    },
    postPage: async () => WORKER_PAGE,
    post: (reply: WorkerReply) =>
      setTimeout(() => this.onmessage?.({ data: structuredClone(reply) }), 0),
  });
  constructor() {
    LoopbackWorker.instances.push(this);
  }
  postMessage(message: WorkerRequest, transfer: Transferable[]) {
    void this.handle(structuredClone(message, { transfer }));
  }
  terminate() {
    this.terminated = true;
  }
}

let canvases: FakeCanvases;
beforeAll(async () => {
  runtime = await realRuntime();
  photo = makeImage(runtime, 10, 6, 4, (x, y) => [x * 20, y * 30, 90, 255]);
}, RUNTIME_LOAD_MS);
beforeEach(() => {
  LoopbackWorker.instances = [];
  vi.stubGlobal("Worker", LoopbackWorker);
  canvases = fakeCanvases();
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
  vi.spyOn(console, "error").mockImplementation(() => undefined);
});
afterEach(() => {
  // A warm worker is not carried over to the next case.
  endImageWorker();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const settings = {
  ...DEFAULT_PRINT_SETTINGS,
  dpi: 25.4,
  paper_width_mm: 9,
  paper_height_mm: 8,
  photo_width_mm: 6,
  photo_height_mm: 6,
};
const print = () =>
  replayOperationsForPrintProfessional(SOURCE, undefined, settings, null).then(
    (page) => ({ page }),
    (error: Error) => ({ error: error.message }),
  );

describe("the print's image worker", () => {
  it.each([
    [
      "the worker fails and the page thread makes the page",
      true,
      { page: "data:image/jpeg;base64,9x8" },
    ],
    [
      "neither can make the page",
      false,
      { error: "Failed to get canvas context" },
    ],
  ])(
    "is ended at once after a job where %s, and a new one serves the next job",
    async (_case, pageHasCanvas, outcome) => {
      LoopbackWorker.failing = true;
      canvases.withoutContext = () => !pageHasCanvas;
      expect(await print()).toEqual(outcome);
      expect(LoopbackWorker.instances).toHaveLength(1);
      expect(LoopbackWorker.instances[0].terminated).toBe(true);

      LoopbackWorker.failing = false;
      canvases.withoutContext = () => false;
      expect(await print()).toEqual({ page: WORKER_PAGE });
      expect(LoopbackWorker.instances).toHaveLength(2);
    },
  );

  it("stays warm for the next job and is ended once no job came for a while", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    try {
      LoopbackWorker.failing = false;
      expect(await print()).toEqual({ page: WORKER_PAGE });
      vi.advanceTimersByTime(WARM_WORKER_MS - 1000);
      expect(await print()).toEqual({ page: WORKER_PAGE });
      expect(LoopbackWorker.instances).toHaveLength(1);
      // The idle time counts from the last job's end.
      vi.advanceTimersByTime(WARM_WORKER_MS - 1000);
      expect(LoopbackWorker.instances[0].terminated).toBe(false);
      vi.advanceTimersByTime(1000);
      expect(LoopbackWorker.instances[0].terminated).toBe(true);

      expect(await print()).toEqual({ page: WORKER_PAGE });
      expect(LoopbackWorker.instances).toHaveLength(2);
    } finally {
      vi.useRealTimers();
    }
  });

  it("is left warm by the editor's Auto Enhance plan, for a print soon after, and ended once idle", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const plan = () => planInWorker(photo, DEFAULT_AUTO_ENHANCE_OPTIONS);
    try {
      LoopbackWorker.failing = false;
      expect(await plan()).toStrictEqual(
        planEnhancement(runtime, photo, DEFAULT_AUTO_ENHANCE_OPTIONS),
      );
      vi.advanceTimersByTime(WARM_WORKER_MS - 1000);
      expect(LoopbackWorker.instances[0].terminated).toBe(false);
      vi.advanceTimersByTime(1000);
      expect(LoopbackWorker.instances[0].terminated).toBe(true);

      await plan();
      vi.advanceTimersByTime(WARM_WORKER_MS - 1000);
      expect(await print()).toEqual({ page: WORKER_PAGE });
      expect(LoopbackWorker.instances).toHaveLength(2);
    } finally {
      vi.useRealTimers();
    }
  });
});
