// @vitest-environment node
// What a print analysis or enhancement costs the page thread: before, when it ran there whole;
// now, when the page only copies the photo's pixels out (in bands, yielding between them),
// posts them, and takes the reply.
import { deserialize, serialize } from "node:v8";
import { afterAll, beforeAll, bench, describe } from "vitest";
import { canvasPixels } from "../app/imaging/canvasPixels";
import type { CV, Mat } from "../app/imaging/cv";
import { withAlphaFrom } from "../app/imaging/pixelMaps";
import {
  matFromPixelImage,
  pixelImageOf,
  PIXEL_BAND_BYTES,
  type PixelImage,
} from "../app/imaging/pixelImages";
import { measureForPrint } from "../app/imaging/analysisBands";
import { enhanceForPrint } from "../app/imaging/printPipeline";
import { printOptions, realRuntime } from "../app/imaging/testImages";
import { SIZES, syntheticPhoto } from "./photos";

let cv: CV;
const photos = new Map<string, Mat>();
const photo = (name: keyof typeof SIZES) => photos.get(name) as Mat;
const once = { iterations: 5, warmupIterations: 1, time: 0, warmupTime: 0 };
// A reply carrying the enhanced photo as a JPEG data URL, as the message arrives serialised:
// 5 MB of text, what a 12 MP photo took at quality 0.95 in the web view. The page thread only
// deserialises it; the worker serialised it.
const reply = serialize({
  type: "success",
  data: {
    dataUrl: `data:image/jpeg;base64,${Buffer.alloc(3_750_000, 7).toString("base64")}`,
  },
  id: "req_1_1",
});

beforeAll(async () => {
  cv = await realRuntime();
  for (const name of ["12 MP", "24 MP", "Letter 300 dpi"] as const) {
    const [w, h] = SIZES[name];
    photos.set(name, syntheticPhoto(cv, w, h));
  }
}, 300_000);
let pixels12: PixelImage;
beforeAll(async () => {
  pixels12 = await pixelImageOf(photo("12 MP"));
});
afterAll(() => photos.forEach((mat) => mat.delete()));

// The transfer moves the buffer without touching its bytes, so an untouched one serves.
function post(bytes: number): void {
  const pixels = new ArrayBuffer(bytes);
  structuredClone(
    { type: "analyzeForPrint", data: { image: { pixels } } },
    { transfer: [pixels] },
  );
}

describe("page thread per print analysis, 12 MP", () => {
  bench(
    "before: the whole analysis",
    () => void measureForPrint(cv, photo("12 MP")),
    once,
  );
  bench(
    "now: pixels out, all bands (yields between them)",
    async () => void (await pixelImageOf(photo("12 MP"))),
    once,
  );
  // As in the copy: the photo-sized buffer is mapped lazily, and a band touches its pages.
  bench(
    "now: the longest block, one band into a fresh photo-sized buffer",
    () => {
      const source = photo("12 MP");
      new Uint8Array(source.rows * source.cols * 4).set(
        source.data.subarray(0, PIXEL_BAND_BYTES),
      );
    },
    once,
  );
  bench(
    "now: posting the pixels (structured clone with transfer)",
    () => post(4000 * 3000 * 4),
    once,
  );
});

describe("page thread per print enhancement, Letter at 300 dpi", () => {
  bench(
    "before: analysis, enhancement and pixels for the JPEG canvas",
    () => {
      const source = photo("Letter 300 dpi");
      const { rgb } = enhanceForPrint(cv, source, printOptions(300));
      const rgba = withAlphaFrom(cv, rgb, source);
      const pixels = canvasPixels(cv, rgba, "image/jpeg");
      [rgb, rgba, pixels].forEach((mat) => mat.delete());
    },
    once,
  );
  bench(
    "now: pixels out, all bands (yields between them)",
    async () => void (await pixelImageOf(photo("Letter 300 dpi"))),
    once,
  );
  bench(
    "now: taking a reply with a 5 MB data URL (deserialising it)",
    () => void deserialize(reply),
    once,
  );
});

describe("24 MP and the worker's side", () => {
  bench(
    "page: pixels out of 24 MP, all bands",
    async () => void (await pixelImageOf(photo("24 MP"))),
    once,
  );
  bench(
    "worker: a Mat from 12 MP of pixels",
    () => matFromPixelImage(cv, pixels12).delete(),
    once,
  );
});
