// @vitest-environment node
// The image engine on photo-sized pictures with the real runtime.
import { afterAll, beforeAll, bench, describe } from "vitest";
import { canvasPixels, matFromPixels } from "../app/imaging/canvasPixels";
import type { CV, Mat } from "../app/imaging/cv";
import {
  applyImageAdjustments,
  autoEnhanceImageSync,
  resizeMat,
  resizeToMaxSide,
  rotateMat,
} from "../app/imaging/imageOperations";
import { measureForPrint } from "../app/imaging/printAnalysis";
import { enhanceForPrint } from "../app/imaging/printEnhance";
import { printOptions, realRuntime } from "../app/imaging/testImages";
import { enhanceImageInWorker } from "../app/imaging/workerProtocol";
import { SIZES, syntheticPhoto } from "./photos";

let cv: CV;
const photos = new Map<string, Mat>();
const photo = (name: keyof typeof SIZES) => photos.get(name) as Mat;
const once = { iterations: 3, warmupIterations: 1, time: 0, warmupTime: 0 };

beforeAll(async () => {
  cv = await realRuntime();
  for (const [name, [w, h]] of Object.entries(SIZES))
    photos.set(name, syntheticPhoto(cv, w, h));
}, 300_000);
afterAll(() => photos.forEach((mat) => mat.delete()));

// The work itself, as the image worker (or, when it fails, the page thread) does it.
describe("print analysis", () => {
  bench("12 MP", () => void measureForPrint(cv, photo("12 MP")), once);
  bench("24 MP", () => void measureForPrint(cv, photo("24 MP")), once);
});

describe("print enhancement (analysis included, encoding not)", () => {
  bench(
    "Letter at 300 dpi",
    () =>
      enhanceForPrint(
        cv,
        photo("Letter 300 dpi"),
        printOptions(300),
      ).rgb.delete(),
    once,
  );
  bench(
    "Letter at 600 dpi",
    () =>
      enhanceForPrint(
        cv,
        photo("Letter 600 dpi"),
        printOptions(600),
      ).rgb.delete(),
    once,
  );
});

describe("Auto Enhance on the editor's image", () => {
  bench(
    "page thread",
    () => autoEnhanceImageSync(photo("editor 1500 px")).delete(),
    once,
  );
  bench(
    "worker",
    () => enhanceImageInWorker(cv, photo("editor 1500 px")).delete(),
    once,
  );
});

describe("operations on 12 MP", () => {
  const adjustments = { brightness: 20, contrast: 15, saturation: 10 };
  bench(
    "applyImageAdjustments",
    () => applyImageAdjustments(photo("12 MP"), adjustments).delete(),
    once,
  );
  bench(
    "resizeToMaxSide 1024",
    () => resizeToMaxSide(photo("12 MP"), 1024).delete(),
    once,
  );
  bench(
    "resizeMat to Letter 300 dpi",
    () => resizeMat(photo("12 MP"), 2550, 3300).delete(),
    once,
  );
  bench(
    "rotateMat 3 degrees",
    () => rotateMat(photo("12 MP"), 3).delete(),
    once,
  );
});

describe("into and out of Mats, 12 MP", () => {
  const pixels = new Uint8Array(4000 * 3000 * 4);
  bench(
    "pixels to Mat",
    () => matFromPixels(cv, pixels, 4000, 3000).delete(),
    once,
  );
  bench(
    "Mat to JPEG pixels (flattened)",
    () => canvasPixels(cv, photo("12 MP"), "image/jpeg").delete(),
    once,
  );
  bench(
    "Mat to PNG pixels",
    () => canvasPixels(cv, photo("12 MP"), "image/png").delete(),
    once,
  );
});
