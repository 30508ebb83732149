// @vitest-environment node
// How many workers share a page's bands: one per core up to four, and the print's worker
// alone for a page too large for more runtimes beside it, also on a machine of one or two cores.
import { describe, expect, it } from "vitest";
import { BAND_WORKERS_UP_TO_PAGE_PIXELS, bandWorkerCount } from "./bandWorkers";

const LETTER_300 = 2550 * 3300;
const LETTER_600 = 5100 * 6600;

describe("the workers that share a page's bands", () => {
  it.each([
    ["one core", 1, LETTER_300, 1],
    ["two cores", 2, LETTER_300, 2],
    ["four cores", 4, LETTER_300, 4],
    ["eight cores", 8, LETTER_300, 4],
    ["cores not told", undefined, LETTER_300, 1],
    [
      "a page of the largest size that gets band workers",
      8,
      BAND_WORKERS_UP_TO_PAGE_PIXELS,
      4,
    ],
    ["a page at 600 dpi", 8, LETTER_600, 1],
    ["a page at 600 dpi on two cores", 2, LETTER_600, 1],
  ])(
    "%s: %s cores, page of %s pixels, gives %s",
    (_name, cores, pixels, count) => {
      expect(bandWorkerCount(cores, pixels)).toBe(count);
    },
  );
});
