// @vitest-environment node
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import type { CV, Mat, RuntimeModule } from "./cv";
import { WORKER_RUNTIME, type WorkerReply } from "./workerMessages";
import { createMessageHandler, enhanceImageInWorker } from "./workerProtocol";
import { loadWorkerRuntime } from "./workerRuntime";
import {
  makeImage,
  realRuntime,
  sat8,
  uniform,
  valuesOf,
  type PixelFn,
  RUNTIME_LOAD_MS,
} from "./testImages";

let cv: CV;
beforeAll(async () => {
  cv = await realRuntime();
}, RUNTIME_LOAD_MS);
afterEach(() => vi.restoreAllMocks());

// A worker whose decoder hands out the given picture and whose encoder records what it got.
function harness(pixel: PixelFn, size = 8) {
  const replies: WorkerReply[] = [];
  const images: Mat[] = [];
  const encoded: { channels: number; values: number[] }[] = [];
  const decode = vi.fn(async () => {
    const mat = makeImage(cv, size, size, 4, pixel);
    images.push(mat);
    return mat;
  });
  const handle = createMessageHandler({
    loadRuntime: async () => cv,
    decode,
    encodePng: async (_cv, mat) => {
      images.push(mat);
      encoded.push({ channels: mat.channels(), values: valuesOf(mat) });
      return "data:image/png;base64,UE5H";
    },
    encodeJpeg: async () => "data:image/jpeg;base64,SlBH",
    composePage: async () => "",
    postPage: async () => ({ posted: "" }),
    post: (reply) => replies.push(reply),
  });
  return { handle, replies, images, encoded, decode };
}

describe("worker messages", () => {
  it("enhances without normalising: uniform 128 becomes 182 in three channels, then opaque PNG", async () => {
    const w = harness(uniform(128, 128, 128, 40));
    await w.handle({
      type: "enhance",
      data: { src: "data:x", options: {} },
      id: "req_1_1",
    });
    expect(w.replies).toEqual([
      { type: "success", data: "data:image/png;base64,UE5H", id: "req_1_1" },
    ]);
    expect(w.encoded[0].channels).toBe(3);
    expect(new Set(w.encoded[0].values)).toEqual(new Set([182]));
    expect(w.images.every((mat) => mat.isDeleted())).toBe(true);
  });

  it("keeps a gradient's toned values as they are (no stretch to 10..245)", async () => {
    const pixel: PixelFn = (x) => [x * 30, x * 30, x * 30, 255];
    const w = harness(pixel);
    await w.handle({
      type: "enhance",
      data: { src: "data:x", options: { sharpen: false, denoise: false } },
      id: "a",
    });
    const levels = Array.from({ length: 8 }, (_, x) => x * 30);
    const mean = levels.reduce((s, v) => s + v, 0) / 8;
    const std = Math.sqrt(levels.reduce((s, v) => s + (v - mean) ** 2, 0) / 8);
    const d = Math.max(-0.3, Math.min(0.3, 0.55 - mean / 255));
    const c = Math.max(-0.3, Math.min(0.3, 0.25 - std / 255));
    const row = levels.flatMap((v) => {
      const t = sat8(
        Math.fround(
          Math.fround(v * Math.fround(1 + 1.5 * c)) +
            Math.fround(d * 255 * 0.5),
        ),
      );
      return [t, t, t];
    });
    expect(w.encoded[0].values.slice(0, 24)).toEqual(row);
  });

  it("answers an unknown type with an error after the runtime load and the decode", async () => {
    const w = harness(uniform(1, 2, 3, 4));
    await w.handle({ type: "blur", data: { src: "data:x" }, id: "b" });
    expect(w.decode).toHaveBeenCalledTimes(1);
    expect(w.replies).toEqual([
      { type: "error", error: "Unknown worker message type: blur", id: "b" },
    ]);
    expect(w.images.every((mat) => mat.isDeleted())).toBe(true);
  });

  it.each([
    [
      "an error object",
      new Error("Cannot get offscreen canvas context"),
      "Cannot get offscreen canvas context",
    ],
    ["another value", "nope", "Unknown error"],
  ])(
    "turns a decode failure with %s into an error reply",
    async (_name, thrown, text) => {
      const replies: WorkerReply[] = [];
      const handle = createMessageHandler({
        loadRuntime: async () => cv,
        decode: async () => {
          throw thrown;
        },
        encodePng: async () => "",
        encodeJpeg: async () => "",
        composePage: async () => "",
        postPage: async () => ({ posted: "" }),
        post: (reply) => replies.push(reply),
      });
      await handle({ type: "enhance", data: { src: "data:x" }, id: "c" });
      expect(replies).toEqual([{ type: "error", error: text, id: "c" }]);
    },
  );

  it.each([
    ["the page's compiled module", true],
    ["no module", false],
  ])(
    "starts loading the runtime on the first message, with %s, and answers nothing",
    async (_name, withModule) => {
      const module = withModule
        ? new WebAssembly.Module(
            new Uint8Array([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]),
          )
        : null;
      const replies: WorkerReply[] = [];
      const loadRuntime = vi.fn(async () => cv);
      const handle = createMessageHandler({
        loadRuntime,
        decode: vi.fn(),
        encodePng: async () => "",
        encodeJpeg: async () => "",
        composePage: async () => "",
        postPage: async () => ({ posted: "" }),
        post: (reply) => replies.push(reply),
      });
      await handle({ type: WORKER_RUNTIME, data: { module }, id: "runtime" });
      expect(loadRuntime).toHaveBeenCalledWith(module);
      expect(replies).toEqual([]);
    },
  );

  it("returns a copy of the input when an enhancement step fails", () => {
    const input = makeImage(cv, 4, 4, 4, uniform(10, 20, 30, 40));
    vi.spyOn(cv, "LUT").mockImplementation(() => {
      throw new Error("table failure");
    });
    const error = vi
      .spyOn(console, "error")
      .mockImplementation(() => undefined);
    const result = enhanceImageInWorker(cv, input, {});
    expect([result.channels(), ...valuesOf(result).slice(0, 4)]).toEqual([
      4, 10, 20, 30, 40,
    ]);
    expect(error).toHaveBeenCalledWith(
      "Auto Enhance: Error during enhancement:",
      expect.any(Error),
    );
    input.delete();
    result.delete();
  });
});

describe("the worker's runtime", () => {
  it("imports once, and a failed import fails every later request", async () => {
    const saved = globalThis.cv;
    (globalThis as { cv?: unknown }).cv = undefined;
    try {
      const importer = vi.fn(async (): Promise<RuntimeModule> => {
        throw new Error("import failed");
      });
      const outcomes = await Promise.all(
        [1, 2, 3].map(() =>
          loadWorkerRuntime(importer).catch((e: Error) => e.message),
        ),
      );
      expect(outcomes).toEqual([
        "import failed",
        "import failed",
        "import failed",
      ]);
      expect(importer).toHaveBeenCalledTimes(1);
    } finally {
      (globalThis as { cv?: unknown }).cv = saved;
    }
  });

  it("uses the global runtime when there is one", async () => {
    const importer = vi.fn();
    await expect(loadWorkerRuntime(importer)).resolves.toBe(cv);
    expect(importer).not.toHaveBeenCalled();
  });
});
