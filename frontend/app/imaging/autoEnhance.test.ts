import { afterEach, beforeAll, beforeEach, expect, it, vi } from "vitest";
import type { CV, Mat } from "./cv";
import { autoEnhanceImageSync } from "./imageOperations";
import {
  captureCanvas,
  makeImage,
  realRuntime,
  sameBytes,
  RUNTIME_LOAD_MS,
} from "./testImages";

let cv: CV;
beforeAll(async () => {
  cv = await realRuntime();
}, RUNTIME_LOAD_MS);

// A worker that answers every request with an error reply.
class FailingWorker {
  onmessage: ((event: { data: unknown }) => void) | null = null;
  onerror: ((event: unknown) => void) | null = null;
  static posted: unknown[] = [];
  postMessage(message: { id: string }) {
    FailingWorker.posted.push(message);
    setTimeout(
      () =>
        this.onmessage?.({
          data: { type: "error", error: "decode failed", id: message.id },
        }),
      0,
    );
  }
  terminate() {}
}

beforeEach(() => {
  vi.resetModules();
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const OPTIONS = {
  targetBrightness: 0.55,
  targetContrast: 0.25,
  targetSaturation: 0.6,
  sharpen: true,
  denoise: true,
};

it.each([
  [
    "cannot be created",
    class {
      constructor() {
        throw new Error("no workers");
      }
    },
  ],
  ["answers with an error", FailingWorker],
])(
  "falls back to the page thread after one warning when the worker %s",
  async (_name, worker) => {
    vi.stubGlobal("Worker", worker);
    captureCanvas("data:image/png;base64,AAAA");
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const { autoEnhanceImage } = await import("./autoEnhance");
    const input = makeImage(cv, 12, 9, 4, (x, y) => [x * 20, y * 25, 90, 255]);
    const made: Mat[] = [input];
    try {
      const result = await autoEnhanceImage(input, OPTIONS);
      made.push(result);
      const expected = autoEnhanceImageSync(input, OPTIONS);
      made.push(expected);
      expect(sameBytes(result, expected)).toBe(true);
      expect(console.warn).toHaveBeenCalledTimes(1);
      if (worker === FailingWorker) {
        expect(FailingWorker.posted).toMatchObject([
          {
            type: "enhance",
            data: { src: "data:image/png;base64,AAAA", options: OPTIONS },
          },
        ]);
      }
      expect(console.warn).toHaveBeenCalledWith(
        "Web Worker enhance failed, falling back to sync version:",
        expect.any(Error),
      );
    } finally {
      made.forEach((mat) => mat.delete());
    }
  },
);
