// @vitest-environment node
// The print composition's page-thread steps on a 12 MP and a 24 MP photo, each whole (as they
// ran before) and cut into bands with a yield between bands: the time of the step and its
// longest stretch without a yield. The sizes are those of the composition onto Letter at 300
// dpi: a 0.9 crop, a 3° turn, adjustments, then the fit's resize and cut (here of the photo
// itself, at the sizes its fit gives).
import { afterAll, beforeAll, bench, describe } from "vitest";
import {
  applyImageAdjustmentsInBands,
  resizeMatInBands,
  rotateMatInBands,
} from "../app/imaging/bandedOperations";
import type { CV, Mat } from "../app/imaging/cv";
import {
  applyImageAdjustments,
  resizeMat,
  rotateMat,
} from "../app/imaging/imageOperations";
import { realRuntime } from "../app/imaging/testImages";
import { cropRegion } from "../app/print/editReplay";
import { coverCut } from "../app/print/fitToTarget";
import { copyRegion, copyRegionInBands } from "../app/print/matRegions";
import { SIZES, syntheticPhoto } from "./photos";
import { printStretches, recordStretch } from "./stretches";

let cv: CV;
const photos = new Map<string, Mat>();
const once = { iterations: 3, warmupIterations: 1, time: 0, warmupTime: 0 };
const adjustments = { brightness: 10, contrast: 5, saturation: 5 };
const crop = { x: 0.05, y: 0.05, width: 0.9, height: 0.9 };
// The photo's opening on the page: 6 × 8 inches at 300 dpi.
const TARGET = [1800, 2400];

beforeAll(async () => {
  cv = await realRuntime();
  for (const name of ["12 MP", "24 MP"] as const) {
    const [w, h] = SIZES[name];
    photos.set(name, syntheticPhoto(cv, w, h));
  }
}, 300_000);
afterAll(() => {
  photos.forEach((mat) => mat.delete());
  printStretches();
});

const fitSize = (image: Mat) => {
  const scale = Math.max(TARGET[0] / image.cols, TARGET[1] / image.rows);
  return [Math.round(image.cols * scale), Math.round(image.rows * scale)];
};

type Step = (image: Mat) => Mat | Promise<Mat>;

// A bench that runs the step on the photo and records its stretch.
function stepBench(name: string, size: "12 MP" | "24 MP", step: Step) {
  bench(
    name,
    () =>
      recordStretch(`${size}: ${name}`, async () => {
        const result = await step(photos.get(size) as Mat);
        result.delete();
      }),
    once,
  );
}

for (const size of ["12 MP", "24 MP"] as const) {
  describe(`print composition steps, ${size}`, () => {
    const region = (image: Mat) => cropRegion(image.cols, image.rows, crop);
    stepBench("crop copy, whole", size, (image) =>
      copyRegion(cv, image, region(image)),
    );
    stepBench("crop copy, bands", size, (image) =>
      copyRegionInBands(cv, image, region(image)),
    );
    stepBench("turn 3°, whole", size, (image) => rotateMat(image, 3));
    stepBench("turn 3°, bands", size, (image) => rotateMatInBands(image, 3));
    stepBench("adjustments, whole", size, (image) =>
      applyImageAdjustments(image, adjustments),
    );
    stepBench("adjustments, bands", size, (image) =>
      applyImageAdjustmentsInBands(image, adjustments),
    );
    stepBench("fit resize, whole", size, (image) => {
      const [w, h] = fitSize(image);
      return resizeMat(image, w, h);
    });
    stepBench("fit resize, bands", size, (image) => {
      const [w, h] = fitSize(image);
      return resizeMatInBands(image, w, h);
    });
    // The fit's cut, taken here from the photo at the resized size's proportions.
    const cut = (image: Mat) => {
      const [w, h] = fitSize(image);
      return coverCut(w, h, TARGET[0], TARGET[1], 0, 0);
    };
    stepBench("fit cut copy, whole", size, (image) =>
      copyRegion(cv, image, cut(image)),
    );
    stepBench("fit cut copy, bands", size, (image) =>
      copyRegionInBands(cv, image, cut(image)),
    );
  });
}
