// The worker path and the page-thread path of the print analysis and enhancement, and of the
// editor's Auto Enhance plan, give the same results, bit for bit: the worker here runs the real
// worker logic in this thread, behind a structured clone with transfer, as the browser passes
// messages.
import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";
import { canvasPixels } from "./canvasPixels";
import { release, type CV, type Mat } from "./cv";
import type { EnhancementOptions } from "./printPipeline";
import { DEFAULT_AUTO_ENHANCE_OPTIONS, planEnhancement } from "./toneEnhance";
import type { WorkerRequest } from "./workerMessages";
import { createMessageHandler } from "./workerProtocol";
import {
  captureCanvas,
  checkerboard,
  horizontalGradient,
  makeImage,
  printOptions,
  realRuntime,
  seededRandom,
  uniform,
  RUNTIME_LOAD_MS,
  type PixelFn,
} from "./testImages";

const JPEG_URL = "data:image/jpeg;base64,SlBH";

let cv: CV;
// What the worker's JPEG encoder was given: the pixels put on its canvas and the quality.
const workerEncodings: { pixels: number[]; quality: number }[] = [];

class LoopbackWorker {
  onmessage: ((event: { data: unknown }) => void) | null = null;
  onerror: ((event: unknown) => void) | null = null;
  private handle = createMessageHandler({
    loadRuntime: async () => cv,
    decode: async () => {
      throw new Error("no decoder here");
    },
    encodePng: async () => "",
    encodeJpeg: async (runtime, picture, quality) => {
      const rgba = canvasPixels(runtime, picture, "image/jpeg");
      workerEncodings.push({ pixels: Array.from(rgba.data), quality });
      release(rgba);
      return JPEG_URL;
    },
    composePage: async () => "",
    postPage: async () => ({ posted: "" }),
    post: (reply) =>
      setTimeout(() => this.onmessage?.({ data: structuredClone(reply) }), 0),
  });
  postMessage(message: WorkerRequest, transfer: Transferable[]) {
    void this.handle(structuredClone(message, { transfer }));
  }
  terminate() {}
}

type Engine = {
  analysis: typeof import("./printAnalysis");
  enhancement: typeof import("./printEnhance");
  planning: typeof import("./enhancementPlanning");
};
let viaWorker: Engine;
let onPage: Engine;

async function engine(worker: unknown): Promise<Engine> {
  vi.resetModules();
  vi.stubGlobal("Worker", worker);
  const engine = {
    analysis: await import("./printAnalysis"),
    enhancement: await import("./printEnhance"),
    planning: await import("./enhancementPlanning"),
  };
  await (await import("./imageWorkerBridge")).initImageWorker().catch(() => {});
  return engine;
}

beforeAll(async () => {
  cv = await realRuntime();
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  viaWorker = await engine(LoopbackWorker);
  onPage = await engine(undefined);
}, RUNTIME_LOAD_MS);
afterAll(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

function noise(seed: number, alpha = 255): PixelFn {
  const random = seededRandom(seed);
  return () => [0, 1, 2].map(() => Math.floor(random() * 256)).concat(alpha);
}
const SKIN = [224, 172, 140, 255];
const SKY = [70, 130, 220, 255];
const skinPatch: PixelFn = (x, y) =>
  x > 4 && x < 20 && y > 3 && y < 15 ? SKIN : [40, 90, 50, 255];
const skyAbove: PixelFn = (x, y) =>
  y < 9 ? SKY : [90 + x, 120, 60 + ((x * y) % 17), 255];
const halfTransparent: PixelFn = (x, y) => [
  (x * 11) % 256,
  (y * 23) % 256,
  128,
  x < 12 ? 255 : 60,
];

const IMAGES: [string, number, PixelFn][] = [
  ["uniform grey", 4, uniform(128, 128, 128, 255)],
  ["dark uniform", 4, uniform(20, 25, 30, 255)],
  ["gradient", 4, horizontalGradient(24)],
  ["checkerboard", 4, checkerboard(0, 255)],
  ["noise", 4, noise(3)],
  ["skin patch", 4, skinPatch],
  ["sky above", 4, skyAbove],
  ["half transparent", 4, halfTransparent],
  ["transparent noise", 4, noise(5, 0)],
  ["three channels", 3, noise(9)],
  ["grey, one channel", 1, horizontalGradient(24)],
];

const OPTIONS: [string, EnhancementOptions][] = [
  ["300 dpi", printOptions(300)],
  ["600 dpi, no compensation", printOptions(600, 0)],
  ["120 dpi, 40 %", printOptions(120, 40)],
];

// How often a worker path has fallen back to the page thread so far.
const fallbacks = () =>
  vi
    .mocked(console.warn)
    .mock.calls.filter(([text]) => String(text).startsWith("Web Worker"))
    .length;

function photoOf(channels: number, pixel: PixelFn): Mat {
  return makeImage(cv, 24, 18, channels, pixel);
}

describe.each(IMAGES)("%s", (_name, channels, pixel) => {
  it("has the same analysis in the worker as on the page", async () => {
    const photo = photoOf(channels, pixel);
    try {
      const warned = fallbacks();
      const fromWorker = await viaWorker.analysis.analyzeImageForPrint(photo);
      expect(fallbacks()).toBe(warned);
      const fromPage = await onPage.analysis.analyzeImageForPrint(photo);
      expect(fallbacks()).toBe(warned + 1);
      expect(fromWorker).toStrictEqual(fromPage);
      expect(Object.keys(fromWorker)).toEqual(Object.keys(fromPage));
    } finally {
      photo.delete();
    }
  });

  it.each(OPTIONS)(
    "has the same enhancement at %s in the worker as on the page",
    async (_label, settings) => {
      const photo = photoOf(channels, pixel);
      const capture = captureCanvas(JPEG_URL);
      try {
        workerEncodings.length = 0;
        const warned = fallbacks();
        const fromWorker = await viaWorker.enhancement.enhanceImageProfessional(
          photo,
          settings,
        );
        expect(fallbacks()).toBe(warned);
        const fromPage = await onPage.enhancement.enhanceImageProfessional(
          photo,
          settings,
        );
        expect(fallbacks()).toBe(warned + 1);
        expect(fromWorker.success).toBe(true);
        const { processingTime: _w, ...workerResult } = fromWorker;
        const { processingTime: _p, ...pageResult } = fromPage;
        expect(workerResult).toStrictEqual(pageResult);
        expect(workerEncodings).toEqual([
          {
            pixels: Array.from(capture.pixels ?? []),
            quality: capture.quality,
          },
        ]);
      } finally {
        photo.delete();
        vi.mocked(HTMLCanvasElement.prototype.getContext).mockRestore();
        vi.mocked(HTMLCanvasElement.prototype.toDataURL).mockRestore();
      }
    },
  );
});

// The editor's picture is a colour one, with or without alpha.
describe.each(IMAGES.filter(([, channels]) => channels > 1))(
  "%s",
  (_name, channels, pixel) => {
    it("has the same Auto Enhance plan in the worker as on the page", async () => {
      const photo = photoOf(channels, pixel);
      try {
        const fromWorker = await viaWorker.planning.planInWorker(
          photo,
          DEFAULT_AUTO_ENHANCE_OPTIONS,
        );
        expect(fromWorker).toStrictEqual(
          planEnhancement(cv, photo, DEFAULT_AUTO_ENHANCE_OPTIONS),
        );
      } finally {
        photo.delete();
      }
    });
  },
);

it("fails the worker's plan when there is no worker to make it", async () => {
  const photo = photoOf(4, noise(3));
  try {
    await expect(
      onPage.planning.planInWorker(photo, DEFAULT_AUTO_ENHANCE_OPTIONS),
    ).rejects.toThrow();
  } finally {
    photo.delete();
  }
});
