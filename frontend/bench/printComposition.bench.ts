// The whole print composition onto a Letter page at 300 dpi, with a crop, a small turn and
// adjustments to replay. Node has no image decoder, canvas or worker: decoding stands in as a
// copy of the photo's pixels, the canvas records what is put on it, and the print enhancement,
// the fit and the page run on the page thread, as they do when the image worker fails. The
// other cases leave the enhancement out, for a 12 MP and a 24 MP photo: the page thread's share
// when the worker enhances but the page is still made on the page thread. Each run also records
// the longest stretch the page thread ran without a yield.
import { afterAll, beforeAll, bench, describe, vi } from "vitest";
import type { CV, Mat } from "../app/imaging/cv";
import * as printEnhance from "../app/imaging/printEnhance";
import { realRuntime } from "../app/imaging/testImages";
import { fakeCanvases } from "../app/print/pageCanvasFake";
import { replayOperationsForPrintProfessional } from "../app/print/printComposition";
import { DEFAULT_PRINT_SETTINGS } from "../app/print/printSettings";
import { syntheticPhoto } from "./photos";
import { printStretches, recordStretch } from "./stretches";

const SOURCE = "data:image/jpeg;base64,ORIGINAL";
const SOURCE_24 = "data:image/jpeg;base64,ORIGINAL24";
let cv: CV;
const photos = new Map<string, Mat>();

// The original decodes to the photo; a JPEG the fake canvas encoded (its size after the
// prefix) decodes to a picture of that size.
function decoded(url: string): Mat {
  const copy = new cv.Mat();
  const photo = photos.get(url);
  if (photo) {
    photo.copyTo(copy);
    return copy;
  }
  const [width, height] = url.split(",")[1].split("x").map(Number);
  copy.create(height, width, cv.CV_8UC4);
  copy.setTo(new cv.Scalar(120, 130, 140, 255));
  return copy;
}

vi.mock(import("../app/imaging/canvasImages"), async (original) => ({
  ...(await original()),
  loadImageElement: async (url: string) => ({ src: url }) as HTMLImageElement,
}));
vi.mock(import("../app/imaging/bandedDecode"), () => ({
  matFromImageInBands: async (element: HTMLImageElement) =>
    decoded(element.src),
}));
vi.mock(import("../app/imaging/printEnhance"), async (original) => {
  const real = await original();
  return {
    ...real,
    enhanceImageProfessional: vi.fn(real.enhanceImageProfessional),
  };
});

const once = { iterations: 3, warmupIterations: 1, time: 0, warmupTime: 0 };
const settings = {
  ...DEFAULT_PRINT_SETTINGS,
  printer_name: "Bench",
  photo_width_mm: 152.4,
  photo_height_mm: 203.2,
};
const edits = {
  adjustments: { brightness: 10, contrast: 5, saturation: 5 },
  rotation: 0,
  autoEnhance: false,
  cropRect: {
    x: 0.05,
    y: 0.05,
    width: 0.9,
    height: 0.9,
    rotate: 3,
    rotated: false,
  },
};
const frame = { width_mm: 203.2, height_mm: 254 };
const compose = (source = SOURCE) =>
  replayOperationsForPrintProfessional(source, edits, settings, frame);
// Each run also records its longest stretch on the page thread without a yield.
const measured =
  (name: string, source = SOURCE) =>
  () =>
    recordStretch(name, () => compose(source));
const noEnhancement = () =>
  vi.mocked(printEnhance.enhanceImageProfessional).mockResolvedValueOnce({
    success: false,
    dataUrl: "",
    appliedSettings: {
      brightness: 0,
      contrast: 0,
      saturation: 0,
      sharpening: false,
      denoising: false,
    },
    processingTime: 0,
  });

beforeAll(async () => {
  cv = await realRuntime();
  photos.set(SOURCE, syntheticPhoto(cv, 4000, 3000));
  photos.set(SOURCE_24, syntheticPhoto(cv, 6000, 4000));
  fakeCanvases();
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
  vi.spyOn(console, "error").mockImplementation(() => undefined);
}, 300_000);
afterAll(() => {
  photos.forEach((photo) => photo.delete());
  printStretches();
});

describe("print composition, 12 MP onto Letter at 300 dpi", () => {
  bench(
    "whole, the enhancement on the page thread",
    measured("12 MP, enhancement on the page thread"),
    once,
  );
  bench(
    "page thread's share when the worker enhances (enhancement left out)",
    async () => {
      noEnhancement();
      await measured("12 MP, page thread's share (worker enhances)")();
    },
    once,
  );
  bench(
    "24 MP, the page thread's share when the worker enhances",
    async () => {
      noEnhancement();
      await measured(
        "24 MP, page thread's share (worker enhances)",
        SOURCE_24,
      )();
    },
    once,
  );
});
