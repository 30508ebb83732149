// @vitest-environment node
import { beforeAll, describe, expect, it } from "vitest";
import { release, type CV, type Mat } from "./cv";
import { greyOf } from "./greyMeasures";
import { measureForPrint } from "./analysisBands";
import { planEnhancement as planPrint } from "./printPipeline";
import {
  noiseSigmaOfGrey,
  sharpnessOfGrey,
  FULL_NOISE_SIGMA,
} from "./qualityMeasures";
import {
  makeImage,
  printOptions,
  realRuntime,
  seededRandom,
  uniform,
  RUNTIME_LOAD_MS,
  type PixelFn,
} from "./testImages";
import { withPhotoVariant, type PhotoVariant } from "./testPhotos";
import {
  DEFAULT_AUTO_ENHANCE_OPTIONS,
  planEnhancement as planScreen,
} from "./toneEnhance";

let cv: CV;
beforeAll(async () => {
  cv = await realRuntime();
}, RUNTIME_LOAD_MS);

function onGrey<T>(image: Mat, measure: (grey: Mat) => T): T {
  const grey = greyOf(cv, image);
  try {
    return measure(grey);
  } finally {
    release(grey);
  }
}

function withImage<T>(pixel: PixelFn, use: (image: Mat) => T): T {
  const image = makeImage(cv, 200, 150, 4, pixel);
  try {
    return use(image);
  } finally {
    release(image);
  }
}

// Detailed photographs of fur, buildings, streets, a city from the air, a circuit board, fruit,
// a football match and foliage.
const PHOTOS = [
  "baboon.jpg",
  "building.jpg",
  "home.jpg",
  "leuvenA.jpg",
  "aero1.jpg",
  "board.jpg",
  "fruits.jpg",
  "messi5.jpg",
  "squirrel_cls.jpg",
];

// A sharp photo is left as it is; blurred with a Gaussian of sigma 3 it is sharpened, and with
// strong noise (sigma 25 in each colour) it is smoothed, not sharpened.
const EXPECTED: Record<PhotoVariant, { sharpen: boolean; denoise: boolean }> = {
  sharp: { sharpen: false, denoise: false },
  blurred: { sharpen: true, denoise: false },
  noisy: { sharpen: false, denoise: true },
};
const CASES = PHOTOS.flatMap((photo) =>
  (Object.keys(EXPECTED) as PhotoVariant[]).map(
    (variant) => [photo, variant] as const,
  ),
);

describe("the sharpening and noise gates on photographs", () => {
  it.each(CASES)("%s, %s", (photo, variant) => {
    const decided = withPhotoVariant(cv, photo, variant, (image) => {
      const print = planPrint(measureForPrint(cv, image), printOptions(300));
      const screen = planScreen(cv, image, DEFAULT_AUTO_ENHANCE_OPTIONS);
      return {
        print: { sharpen: print.sharpening, denoise: print.denoising },
        screen: { sharpen: screen.sharpen, denoise: screen.denoise },
      };
    });
    expect(decided).toEqual({
      print: EXPECTED[variant],
      screen: EXPECTED[variant],
    });
  });
});

// Normal noise of a known standard deviation on a smooth gradient: the slope is not noise.
function noisyGradient(sigma: number): PixelFn {
  const random = seededRandom(5);
  return (x, y) => {
    const normal =
      Math.sqrt(-2 * Math.log(1 - random())) * Math.cos(2 * Math.PI * random());
    const v = Math.round(60 + x * 0.6 + y * 0.3 + sigma * normal);
    const level = Math.max(0, Math.min(255, v));
    return [level, level, level, 255];
  };
}

describe("the measures", () => {
  it.each([0, 3, 10, 25])(
    "estimates noise of sigma %i within a tenth or half a level",
    (sigma) => {
      const estimate = withImage(noisyGradient(sigma), (image) =>
        onGrey(image, (grey) => noiseSigmaOfGrey(cv, grey)),
      );
      expect(Math.abs(estimate - sigma)).toBeLessThanOrEqual(
        Math.max(0.5, sigma * 0.1),
      );
    },
  );

  it("rates a flat picture 0 for sharpness and for noise", () => {
    const measured = withImage(uniform(90, 120, 200, 255), (image) =>
      onGrey(image, (grey) => [
        sharpnessOfGrey(cv, grey),
        noiseSigmaOfGrey(cv, grey) / FULL_NOISE_SIGMA,
      ]),
    );
    expect(measured).toEqual([0, 0]);
  });
});
