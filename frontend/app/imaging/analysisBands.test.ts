// @vitest-environment node
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import {
  analysisBandsOf,
  measureForPrint,
  measureInBands,
  tallyHere,
  type BandTallier,
} from "./analysisBands";
import { release, type CV, type Mat } from "./cv";
import {
  makeImage,
  realRuntime,
  RUNTIME_LOAD_MS,
  seededRandom,
  type PixelFn,
} from "./testImages";
import { loadPhoto, withPhotoVariant, type PhotoVariant } from "./testPhotos";
import { wholeAnalysis } from "./wholeAnalysis";

let cv: CV;

beforeAll(async () => {
  cv = await realRuntime();
}, RUNTIME_LOAD_MS);

afterEach(() => {
  vi.restoreAllMocks();
});

const SKIN = [224, 172, 140];
const SKY = [40, 90, 230];

const random = seededRandom(5);
const speckled: PixelFn = () => {
  const v = Math.floor(random() * 256);
  return [v, 255 - v, (v * 7) % 256, 255];
};
// Skin below sky, with soft shading: a portrait and a landscape at once.
const skyOverSkin: PixelFn = (x, y) => {
  const shade = (x * 3 + y) % 40;
  const colour = y < 20 ? SKY : SKIN;
  return [...colour.map((c) => Math.min(255, c + shade)), 255];
};
// Horizontal stripes: dense edges with long runs, as text gives.
const stripes: PixelFn = (_x, y) =>
  Math.floor(y / 3) % 2 === 0 ? [0, 0, 0, 255] : [255, 255, 255, 255];
const ramp: PixelFn = (x, y) => [(x * 9) % 256, (y * 5) % 256, 128, 255];

// Rows per band, as the band size gives them for a picture of that width.
const bandBytesFor = (image: Mat, rows: number) =>
  rows * image.cols * image.channels();

function withChannels(image: Mat, channels: number): Mat {
  const converted = new cv.Mat();
  if (channels === 4) image.copyTo(converted);
  else
    cv.cvtColor(
      image,
      converted,
      channels === 3 ? cv.COLOR_RGBA2RGB : cv.COLOR_RGBA2GRAY,
    );
  return converted;
}

function expectSameAnalysis(image: Mat, rowsPerBand: number[]): void {
  const whole = wholeAnalysis(cv, image);
  for (const rows of rowsPerBand) {
    const banded = measureForPrint(cv, image, bandBytesFor(image, rows));
    expect({ rows, ...banded }).toEqual({ rows, ...whole });
  }
}

describe("measureForPrint in bands", () => {
  // Band heights of 1 and 2 rows are below the measures' reach, 7 and 13 divide none of the
  // heights, and 1000 puts each picture in one band.
  const ROWS_PER_BAND = [1, 2, 7, 13, 1000];

  it.each([
    ["speckles", 37, 29, speckled],
    ["sky over skin", 41, 43, skyOverSkin],
    ["stripes", 61, 59, stripes],
    ["a ramp", 50, 31, ramp],
    ["one pixel", 1, 1, ramp],
    ["one row", 50, 1, speckled],
    ["two rows", 50, 2, stripes],
    ["one column", 1, 40, speckled],
    ["two columns", 2, 23, skyOverSkin],
  ] as [string, number, number, PixelFn][])(
    "equals the whole-image analysis on %s, at 4, 3 and 1 channels",
    (_name, width, height, pixel) => {
      const image = makeImage(cv, width, height, 4, pixel);
      try {
        for (const channels of [4, 3, 1]) {
          const converted = withChannels(image, channels);
          try {
            expectSameAnalysis(converted, ROWS_PER_BAND);
          } finally {
            release(converted);
          }
        }
      } finally {
        release(image);
      }
    },
  );

  it.each([
    ["fruits.jpg", "sharp"],
    ["fruits.jpg", "noisy"],
    ["baboon.jpg", "blurred"],
    ["building.jpg", "sharp"],
    ["building.jpg", "noisy"],
  ] as [string, PhotoVariant][])(
    "equals the whole-image analysis on %s, %s",
    (name, variant) => {
      withPhotoVariant(cv, name, variant, (image) =>
        expectSameAnalysis(image, [5, 97]),
      );
    },
  );

  it("gives a detector's default with its warning when it fails in one band", () => {
    const image = makeImage(cv, 60, 60, 4, stripes);
    const canny = cv.Canny;
    let calls = 0;
    vi.spyOn(cv, "Canny").mockImplementation((...args) => {
      calls += 1;
      if (calls === 2) throw new Error("edge failure");
      return canny(...args);
    });
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    try {
      const banded = measureForPrint(cv, image, bandBytesFor(image, 20));
      expect(banded.textDetected).toBe(false);
      expect(warn).toHaveBeenCalledWith(
        "Text detection failed:",
        new Error("edge failure"),
      );
    } finally {
      release(image);
    }
  });
});

describe("measureInBands", () => {
  const here: BandTallier = async (image, band) => tallyHere(cv, image, band);

  it("equals the whole-image analysis with the bands shared between lanes", async () => {
    const image = loadPhoto(cv, "fruits.jpg");
    try {
      const bandBytes = bandBytesFor(image, 11);
      const taken: number[] = [];
      const lane =
        (id: number): BandTallier =>
        async (photo, band) => {
          taken.push(id);
          // The lanes interleave by taking different numbers of turns, not by timers.
          for (let turn = 0; turn <= id; turn++) await Promise.resolve();
          return here(photo, band);
        };
      const banded = await measureInBands(
        cv,
        image,
        [lane(0), lane(1), lane(2)],
        bandBytes,
      );
      expect(banded).toEqual(wholeAnalysis(cv, image));
      expect(taken).toHaveLength(analysisBandsOf(image, 3, bandBytes).length);
      expect(new Set(taken)).toEqual(new Set([0, 1, 2]));
    } finally {
      release(image);
    }
  });

  it("rejects once every lane has stopped when a band fails", async () => {
    const image = makeImage(cv, 30, 40, 4, ramp);
    let running = 0;
    const failing: BandTallier = async () => {
      throw new Error("band lost");
    };
    const counting: BandTallier = async (photo, band) => {
      running += 1;
      await Promise.resolve();
      running -= 1;
      return here(photo, band);
    };
    try {
      await expect(
        measureInBands(cv, image, [failing, counting], bandBytesFor(image, 3)),
      ).rejects.toThrow("band lost");
      expect(running).toBe(0);
    } finally {
      release(image);
    }
  });
});
