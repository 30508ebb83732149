// Test support: the real image runtime and small synthetic pictures built pixel by pixel.
import { vi } from "vitest";
import type { CV, Mat, RuntimeModule } from "./cv";
import type { EnhancementOptions } from "./printPipeline";

// Loading the runtime takes about half a second alone, far longer on a busy machine.
export const RUNTIME_LOAD_MS = 120_000;

let runtime: CV | null = null;

// Loads the real runtime once per test file and publishes it as the page's global `cv`.
export async function realRuntime(): Promise<CV> {
  if (!runtime) {
    const module =
      (await import("./openCvRuntime")) as unknown as RuntimeModule;
    runtime = await module.default;
  }
  (globalThis as { cv?: CV }).cv = runtime;
  return runtime;
}

export type PixelFn = (x: number, y: number) => number[];

export function makeImage(
  cv: CV,
  width: number,
  height: number,
  channels: number,
  pixel: PixelFn,
): Mat {
  const types = [cv.CV_8UC1, cv.CV_8UC2, cv.CV_8UC3, cv.CV_8UC4];
  const mat = new cv.Mat(height, width, types[channels - 1]);
  const data = mat.data;
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const values = pixel(x, y);
      for (let c = 0; c < channels; c++)
        data[(y * width + x) * channels + c] = values[c];
    }
  }
  return mat;
}

export function pixelAt(mat: Mat, x: number, y: number): number[] {
  const channels = mat.channels();
  const at = (y * mat.cols + x) * channels;
  return Array.from(mat.data.subarray(at, at + channels));
}

export const uniform =
  (...values: number[]): PixelFn =>
  () =>
    values;
export const checkerboard =
  (dark: number, light: number, alpha = 255): PixelFn =>
  (x, y) => {
    const v = (x + y) % 2 === 0 ? dark : light;
    return [v, v, v, alpha];
  };
export const horizontalGradient =
  (width: number, alpha = 255): PixelFn =>
  (x) => {
    const v = Math.round((255 * x) / (width - 1));
    return [v, v, v, alpha];
  };

// A deterministic pseudo-random generator, so that noise images are the same on every run.
export function seededRandom(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state / 2 ** 32;
  };
}

// Every value of an image, channel by channel, for comparisons.
export function valuesOf(mat: Mat): number[] {
  return Array.from(mat.data);
}

// OpenCV's rounding of its saturating casts: halves go to the even neighbour.
export function halfEven(value: number): number {
  const floor = Math.floor(value);
  const fraction = value - floor;
  if (fraction !== 0.5) return Math.round(value);
  return floor % 2 === 0 ? floor : floor + 1;
}

export const sat8 = (value: number) =>
  Math.min(255, Math.max(0, halfEven(value)));

// Whether two images hold the same bytes (cheaper than a deep comparison of large arrays).
export function sameBytes(a: Mat, b: Mat): boolean {
  return (
    a.data.length === b.data.length &&
    Buffer.compare(Buffer.from(a.data), Buffer.from(b.data)) === 0
  );
}

export interface CanvasCapture {
  pixels: Uint8ClampedArray | null;
  width: number;
  height: number;
  type: string;
  quality: number | undefined;
}

// Replaces the page's canvas with one that records the pixels put on it and the encoding asked
// for; call inside a jsdom test, undone by vi.restoreAllMocks / vi.unstubAllGlobals.
export function captureCanvas(
  url = "data:image/jpeg;base64,AAAA",
): CanvasCapture {
  const capture: CanvasCapture = {
    pixels: null,
    width: 0,
    height: 0,
    type: "",
    quality: undefined,
  };
  class FakeImageData {
    constructor(
      public data: Uint8ClampedArray,
      public width: number,
      public height: number,
    ) {}
  }
  vi.stubGlobal("ImageData", FakeImageData);
  const context = {
    putImageData(data: FakeImageData) {
      capture.pixels = data.data;
      capture.width = data.width;
      capture.height = data.height;
    },
  };
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(
    context as never,
  );
  vi.spyOn(HTMLCanvasElement.prototype, "toDataURL").mockImplementation(
    (type?: string, quality?: unknown) => {
      capture.type = type ?? "";
      capture.quality = quality as number | undefined;
      return url;
    },
  );
  return capture;
}

// The enhancement options as the print composition builds them.
export function printOptions(
  targetDPI: number,
  printBrightnessCompensation?: number,
): EnhancementOptions {
  return {
    autoMode: false,
    printOptimize: true,
    targetDPI,
    sharpen: true,
    denoise: true,
    preserveSkinTones: true,
    ...(printBrightnessCompensation === undefined
      ? {}
      : { printBrightnessCompensation }),
  };
}
