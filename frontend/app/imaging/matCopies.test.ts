// @vitest-environment node
import { beforeAll, describe, expect, it } from "vitest";
import { release, type CV, type Mat } from "./cv";
import { deepCopy, sharedHandle } from "./matCopies";
import {
  makeImage,
  realRuntime,
  RUNTIME_LOAD_MS,
  valuesOf,
} from "./testImages";

let cv: CV;

beforeAll(async () => {
  cv = await realRuntime();
}, RUNTIME_LOAD_MS);

// A 4 × 3 grey image whose every pixel differs, and what each case hands on: the whole image,
// or a 2 × 2 view into its middle, whose rows are not next to each other in memory.
const WHOLE = Array.from({ length: 12 }, (_, i) => i * 10);
const MIDDLE = [50, 60, 90, 100];

function withPicture(view: boolean, use: (source: Mat) => void): void {
  const image = makeImage(cv, 4, 3, 1, (x, y) => [(y * 4 + x) * 10]);
  const source = view ? image.roi(new cv.Rect(1, 1, 2, 2)) : image;
  try {
    use(source);
  } finally {
    release(source, image);
  }
}

const CASES: [string, boolean, number[]][] = [
  ["an image", false, WHOLE],
  ["a view into an image", true, MIDDLE],
];

describe("deepCopy", () => {
  it.each(CASES)(
    "of %s holds its pixels row by row, apart from the source",
    (_name, view, pixels) => {
      withPicture(view, (source) => {
        const copy = deepCopy(source);
        try {
          expect(copy.isContinuous()).toBe(true);
          expect(valuesOf(copy)).toEqual(pixels);
          copy.data[0] = 255;
          expect(source.ucharAt(0, 0)).toBe(pixels[0]);
          source.delete();
          expect(valuesOf(copy)).toEqual([255, ...pixels.slice(1)]);
        } finally {
          release(copy);
        }
      });
    },
  );
});

describe("sharedHandle", () => {
  // What the name promises: no copy, so a writer would change the source as well.
  it("is a second handle on the source's pixels, usable after the source's is deleted", () => {
    withPicture(false, (source) => {
      const shared = sharedHandle(source);
      try {
        shared.data[0] = 255;
        expect(source.ucharAt(0, 0)).toBe(255);
        source.delete();
        expect(valuesOf(shared)).toEqual([255, ...WHOLE.slice(1)]);
      } finally {
        release(shared);
      }
    });
  });
});
