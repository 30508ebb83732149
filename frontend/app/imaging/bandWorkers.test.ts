// @vitest-environment node
// How many workers share a page's bands: one per core up to four, also on a machine of one or
// two cores; and whether they go on to its colour steps: not for a page too large for more
// runtimes beside it.
import { describe, expect, it } from "vitest";
import {
  BAND_WORKERS_UP_TO_PAGE_PIXELS,
  bandWorkerCount,
  sharesColourSteps,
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
    ["Letter at 300 dpi", LETTER_300, true],
    ["the largest", BAND_WORKERS_UP_TO_PAGE_PIXELS, true],
    ["Letter at 600 dpi", LETTER_600, false],
  ])("share the colour steps of a page of %s: %s", (_name, pixels, shared) => {
    expect(sharesColourSteps(pixels)).toBe(shared);
  });
});
