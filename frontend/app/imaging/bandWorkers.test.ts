// @vitest-environment node
// How many workers share a page's bands: one per core up to four, also on a machine of one or
// two cores; and whether they stay once its colour steps are made: not for a page too large to
// be drawn with more runtimes beside it, unless the photo finished on it is small (the page
// enlarges it).
import { describe, expect, it } from "vitest";
import {
  BAND_WORKERS_UP_TO_PAGE_PIXELS,
  BAND_WORKERS_UP_TO_PHOTO_PIXELS,
  bandWorkerCount,
  keepsBandWorkers,
} from "./bandWorkers";

const LETTER_300 = 2550 * 3300;
const LETTER_600 = 5100 * 6600;

describe("the workers that share a page's bands", () => {
  it.each([
    ["one core", 1, 1],
    ["two cores", 2, 2],
    ["four cores", 4, 4],
    ["eight cores", 8, 4],
    ["cores not told", undefined, 1],
  ])("%s: %s cores give %s", (_name, cores, count) => {
    expect(bandWorkerCount(cores)).toBe(count);
  });

  it.each([
    ["a 24 MP photo on Letter at 300 dpi", LETTER_300, 2550 * 3300, true],
    [
      "a photo filling the largest page",
      BAND_WORKERS_UP_TO_PAGE_PIXELS,
      16e6,
      true,
    ],
    ["a 24 MP photo on Letter at 600 dpi", LETTER_600, 5000 * 4000, false],
    ["a 12 MP photo the page enlarges", LETTER_600, 3750 * 3000, true],
    [
      "the largest such photo",
      LETTER_600,
      BAND_WORKERS_UP_TO_PHOTO_PIXELS,
      true,
    ],
    ["one pixel more", LETTER_600, BAND_WORKERS_UP_TO_PHOTO_PIXELS + 1, false],
  ])("stay after the colour steps of %s: %s", (_name, page, photo, kept) => {
    expect(keepsBandWorkers(page, photo)).toBe(kept);
  });
});
