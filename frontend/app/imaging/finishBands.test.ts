// @vitest-environment node
// The print enhancement's colour steps made in bands give the whole picture's bytes, for every
// combination of steps and the widest reaches of the filters: bands made here, and bands sent
// as pixel bytes and made from them as a band worker does.
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { trackMats, type MatTracker } from "../print/matTracking";
import type { CV, Mat } from "./cv";
import {
  enhanceColourInBands,
  finishBandHere,
  finishBandsOf,
  finishedBandPixels,
  FINISH_REACH_ROWS,
  windowPixels,
  type BandFinisher,
} from "./finishBands";
import { matFromPixelImage } from "./pixelImages";
import { enhanceColour, type EnhancementPlan } from "./printPipeline";
import {
  makeImage,
  realRuntime,
  RUNTIME_LOAD_MS,
  sameBytes,
  seededRandom,
} from "./testImages";

let cv: CV;
let mats: MatTracker;
beforeAll(async () => {
  mats = trackMats(await realRuntime());
  cv = mats.cv;
}, RUNTIME_LOAD_MS);
afterEach(() => {
  for (const mat of mats.live()) mat.delete();
  mats.reset();
});
afterAll(() => mats.uninstall());

// Noisy shading with a skin-coloured patch whose edge crosses the bands, so that the noise
// filter, the skin mask's dilation and the unsharp mask all have edges to work on.
function photo(width: number, height: number): Mat {
  const random = seededRandom(width * 7 + height);
  return makeImage(cv, width, height, 3, (x, y) => {
    const skin = (x - 20) ** 2 + (y - 30) ** 2 < 14 ** 2;
    const base = skin ? [224, 172, 140] : [60 + x * 3, 90 + y * 2, 200 - x];
    return base.map((v) => Math.min(255, v + Math.floor(random() * 40) - 20));
  });
}

const copyOf = (image: Mat) => {
  const copy = new cv.Mat();
  image.copyTo(copy);
  return copy;
};

const here: BandFinisher = async (rgb, band, plan, dpi) =>
  finishBandHere(cv, rgb, band, plan, dpi);

// As the band workers do it: the window's bytes go over, the band's rows come back.
const viaBytes: BandFinisher = async (rgb, band, plan, dpi) => {
  const window = matFromPixelImage(cv, windowPixels(rgb, band));
  return matFromPixelImage(cv, finishedBandPixels(cv, window, band, plan, dpi));
};

// A band whose window is read only after a few turns, by then its neighbours may be finished:
// the bands are written over the picture itself, so a band written too soon would change a
// window still to be read.
const lateReading: BandFinisher = async (rgb, band, plan, dpi) => {
  for (let turn = 0; turn <= band.top % 3; turn++) await Promise.resolve();
  return finishBandHere(cv, rgb, band, plan, dpi);
};

const plan = (changes: Partial<EnhancementPlan>): EnhancementPlan => ({
  gamma: 0.95,
  denoising: false,
  brightness: 20,
  protectSkin: false,
  sharpening: false,
  ...changes,
});

const PLANS: [string, EnhancementPlan, number][] = [
  ["the tables alone", plan({}), 300],
  ["the tables and the finest sharpening", plan({ sharpening: true }), 600],
  [
    "noise filter and the widest sharpening",
    plan({ denoising: true, sharpening: true }),
    100,
  ],
  ["skin protection", plan({ protectSkin: true, gamma: 0.85 }), 300],
  [
    "every step at its widest reach",
    plan({ denoising: true, protectSkin: true, sharpening: true, gamma: 0.8 }),
    149,
  ],
];

// Bands of the given number of rows of the test photo.
const rowsOf = (rows: number) => rows * 41 * 3;

describe("the colour steps in bands", () => {
  it.each(
    PLANS.flatMap(([name, steps, dpi]) =>
      [
        [1, 7],
        [2, 60],
        [3, 5],
      ].flatMap(([lanes, rows]) =>
        [
          ["here", here],
          ["via bytes", viaBytes],
          ["reading late", lateReading],
        ].map(([way, finisher]) => ({
          name,
          steps,
          dpi,
          lanes,
          rows,
          way,
          finisher,
        })),
      ),
    ),
  )(
    "$name at $dpi dpi: $lanes lanes of bands of $rows rows made $way equal the whole picture",
    async ({ steps, dpi, lanes, rows, finisher }) => {
      const rgb = photo(41, 60);
      const whole = enhanceColour(cv, copyOf(rgb), steps, dpi);
      const banded = await enhanceColourInBands(
        cv,
        copyOf(rgb),
        steps,
        dpi,
        Array(lanes).fill(finisher as BandFinisher),
        rowsOf(rows),
      );
      expect(sameBytes(banded, whole)).toBe(true);
      expect(mats.othersAlive(rgb, whole, banded)).toBe(0);
    },
  );

  it("shares the bands out among the lanes, one band at a time each", async () => {
    const made: number[][] = [[], []];
    let busy = 0;
    let mostBusy = 0;
    const lane =
      (index: number): BandFinisher =>
      async (rgb, band, steps, dpi) => {
        made[index].push(band.top);
        busy += 1;
        mostBusy = Math.max(mostBusy, busy);
        // The lanes take different numbers of turns, so their bands interleave.
        for (let turn = 0; turn <= index; turn++) await Promise.resolve();
        busy -= 1;
        return finishBandHere(cv, rgb, band, steps, dpi);
      };
    const result = await enhanceColourInBands(
      cv,
      photo(41, 60),
      plan({}),
      300,
      [lane(0), lane(1)],
      rowsOf(6),
    );
    expect(made.flat().sort((a, b) => a - b)).toEqual(
      Array.from({ length: 10 }, (_, i) => i * 6),
    );
    expect(made.every((tops) => tops.length > 0)).toBe(true);
    expect(mostBusy).toBe(2);
    result.delete();
  });

  it("reaches beyond each band by the filters' reach, within the picture", () => {
    expect(finishBandsOf(60, 3)).toEqual([
      { top: 0, rows: 20, windowTop: 0, windowRows: 20 + FINISH_REACH_ROWS },
      {
        top: 20,
        rows: 20,
        windowTop: 20 - FINISH_REACH_ROWS,
        windowRows: 20 + 2 * FINISH_REACH_ROWS,
      },
      {
        top: 40,
        rows: 20,
        windowTop: 40 - FINISH_REACH_ROWS,
        windowRows: 20 + FINISH_REACH_ROWS,
      },
    ]);
    // No band without rows, however many finishers there are.
    expect(finishBandsOf(2, 4).map((band) => band.rows)).toEqual([1, 1]);
  });

  it("fails when a band fails, once every band has ended, leaving no Mat behind", async () => {
    const failing: BandFinisher = async () => {
      throw new Error("band worker out of memory");
    };
    const rgb = photo(41, 30);
    await expect(
      enhanceColourInBands(
        cv,
        copyOf(rgb),
        plan({}),
        300,
        [here, failing, here],
        rowsOf(4),
      ),
    ).rejects.toThrow("band worker out of memory");
    expect(mats.othersAlive(rgb)).toBe(0);
  });
});
