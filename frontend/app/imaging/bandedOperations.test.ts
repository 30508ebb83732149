// @vitest-environment node
// Every banded operation gives the whole-image operation's bytes. Bands are made a few rows
// high here, so that small pictures are cut at many places, also where a band ends short.
import {
  afterAll,
  afterEach,
  beforeAll,
  describe,
  expect,
  it,
  vi,
} from "vitest";
import { trackMats, type MatTracker } from "../print/matTracking";
import { areaBands } from "./areaBands";
import {
  applyImageAdjustmentsInBands,
  resizeMatInBands,
  rotateMatInBands,
  turnedRows,
} from "./bandedOperations";
import type { CV, Mat } from "./cv";
import {
  applyImageAdjustments,
  resizeMat,
  rotateMat,
  type ImageAdjustments,
} from "./imageOperations";
import { bandRows } from "./pixelImages";
import { fillInRowBands } from "./rowBands";
import {
  makeImage,
  realRuntime,
  RUNTIME_LOAD_MS,
  sameBytes,
  seededRandom,
} from "./testImages";
import { bandMap, exactRows } from "./turnBands";

vi.mock(import("./pixelImages"), async (original) => ({
  ...(await original()),
  bandRows: vi.fn(() => 3),
}));

let cv: CV;
let mats: MatTracker;
beforeAll(async () => {
  mats = trackMats(await realRuntime());
  cv = mats.cv;
}, RUNTIME_LOAD_MS);
afterEach(() => {
  for (const mat of mats.live()) mat.delete();
  mats.reset();
  vi.mocked(bandRows).mockReturnValue(3);
});
afterAll(() => mats.uninstall());

// Noise in every channel, alpha included, so that a shifted or reweighted pixel shows.
function noise(width: number, height: number, channels: number): Mat {
  const random = seededRandom(width * 131 + height * 7 + channels);
  return makeImage(cv, width, height, channels, () =>
    Array.from({ length: channels }, () => Math.floor(random() * 256)),
  );
}

const SIZES = [
  [1, 1],
  [1, 9],
  [9, 1],
  [5, 3],
  [17, 11],
  [64, 37],
] as const;

interface Pair {
  whole: (image: Mat) => Mat;
  banded: (image: Mat) => Promise<Mat>;
}
const adjusting = (adjustments: ImageAdjustments): Pair => ({
  whole: (image) => applyImageAdjustments(image, adjustments),
  banded: (image) => applyImageAdjustmentsInBands(image, adjustments),
});
const turning = (angle: number): Pair => ({
  whole: (image) => rotateMat(image, angle),
  banded: (image) => rotateMatInBands(image, angle),
});

// Runs the whole and the banded operation and tells whether their bytes agree; only the two
// results may be left alive.
async function agree(image: Mat, { whole, banded }: Pair): Promise<boolean> {
  const expected = whole(image);
  const actual = await banded(image);
  expect(mats.othersAlive(image, expected, actual)).toBe(0);
  expect([actual.cols, actual.rows, actual.type()]).toEqual([
    expected.cols,
    expected.rows,
    expected.type(),
  ]);
  return sameBytes(actual, expected);
}

describe("adjustments in bands", () => {
  const cases = SIZES.flatMap(([w, h]) =>
    [3, 4].flatMap((channels) =>
      [
        { brightness: 10, contrast: 5, saturation: 5 },
        { brightness: -30, contrast: 40, saturation: 0 },
        { brightness: 0, contrast: 0, saturation: -50 },
        { brightness: 100, contrast: 100, saturation: 100 },
      ].map((adjustments) => ({ w, h, channels, adjustments })),
    ),
  );
  it.each(cases)(
    "$w × $h, $channels channels, $adjustments",
    async ({ w, h, channels, adjustments }) => {
      expect(await agree(noise(w, h, channels), adjusting(adjustments))).toBe(
        true,
      );
    },
  );

  it.each([1, 2, 5, 40])(
    "bands of %i rows give the same bytes",
    async (rows) => {
      vi.mocked(bandRows).mockReturnValue(rows);
      const adjustments = { brightness: 12, contrast: -7, saturation: 30 };
      expect(await agree(noise(23, 19, 4), adjusting(adjustments))).toBe(true);
    },
  );

  it("gives the input unadjusted, logged, when a band fails", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    // Saturation on one channel has no colour to convert.
    const image = noise(4, 7, 1);
    const result = await applyImageAdjustmentsInBands(image, {
      brightness: 0,
      contrast: 0,
      saturation: 20,
    });
    expect(sameBytes(result, image)).toBe(true);
    expect(error).toHaveBeenCalledWith(
      "Failed to apply image adjustments:",
      expect.anything(),
    );
    expect(mats.othersAlive(image, result)).toBe(0);
    error.mockRestore();
  });
});

describe("turn in bands", () => {
  const ANGLES = [3, -3, 0.5, 7.3, 13.7, 45, 90, -90, 180, 270];
  const cases = SIZES.flatMap(([w, h]) =>
    [1, 3, 4].flatMap((channels) =>
      ANGLES.map((angle) => ({ w, h, channels, angle })),
    ),
  );
  it.each(cases)(
    "$w × $h, $channels channels, $angle°",
    async ({ w, h, channels, angle }) => {
      expect(await agree(noise(w, h, channels), turning(angle))).toBe(true);
    },
  );

  it.each([3, 0.5, 13.7, 90])(
    "%i° on a larger picture in bands of 7 rows",
    async (angle) => {
      vi.mocked(bandRows).mockReturnValue(7);
      expect(await agree(noise(301, 203, 4), turning(angle))).toBe(true);
    },
  );

  // An inverse map whose row 8 starts exactly on a rounding boundary of the whole map: in a
  // band from row 6 on, the doubles differ in their last bit and round to the next 1/32 pixel.
  const TIE = [1, -0.009013176495209337, 0.5559921307116746, 0, 1, 0];
  const warped = (image: Mat, map: number[], rows: number) => {
    const matrix = cv.matFromArray(2, 3, cv.CV_64F, map);
    const result = new cv.Mat();
    cv.warpAffine(
      image,
      result,
      matrix,
      new cv.Size(image.cols, rows),
      cv.INTER_LINEAR | cv.WARP_INVERSE_MAP,
      cv.BORDER_CONSTANT,
      new cv.Scalar(255, 255, 255, 255),
    );
    matrix.delete();
    return result;
  };
  const rowsOf = (image: Mat, top: number, count: number) =>
    image.roi(new cv.Rect(0, top, image.cols, count));

  it("starts a new band where a band's map would round a row differently", () => {
    const image = makeImage(cv, 16, 14, 4, (x) =>
      x % 2 === 0 ? [0, 0, 0, 0] : [255, 255, 255, 255],
    );
    const whole = warped(image, TIE, 14);
    const expected = rowsOf(whole, 6, 8);
    expect(exactRows(TIE, 6, 8)).toBe(2);
    // One warp for the eight rows would differ from row 8 on.
    const naive = warped(image, bandMap(TIE, 6), 8);
    const [naiveStart, wholeStart] = [rowsOf(naive, 0, 2), rowsOf(whole, 6, 2)];
    expect(sameBytes(naiveStart, wholeStart)).toBe(true);
    expect(sameBytes(naive, expected)).toBe(false);
    const turned = turnedRows(cv, image, TIE, 6, 8);
    expect(sameBytes(turned, expected)).toBe(true);
    const kept = [image, whole, expected, naive, naiveStart, wholeStart];
    expect(mats.othersAlive(...kept, turned)).toBe(0);
  });
});

describe("resize in bands", () => {
  it("shrinks by area in bands exactly as whole, for every size pair tried", async () => {
    let banded = 0;
    for (const rows of [1, 4]) {
      vi.mocked(bandRows).mockReturnValue(rows);
      for (let sourceRows = 2; sourceRows <= 40; sourceRows++) {
        for (let height = 1; height < sourceRows; height++) {
          if (areaBands(sourceRows, height, rows)) banded++;
          const pair = {
            whole: (image: Mat) => resizeMat(image, 5, height),
            banded: (image: Mat) => resizeMatInBands(image, 5, height),
          };
          const image = noise(7, sourceRows, 4);
          expect(await agree(image, pair), `${sourceRows} → ${height}`).toBe(
            true,
          );
          for (const mat of mats.live()) mat.delete();
        }
      }
    }
    // Many of these small pairs are cut into bands (the others have no period shorter than
    // the picture and are resized whole).
    expect(banded).toBeGreaterThan(300);
  });

  it.each([
    [3, 1, 9, 4],
    [4, 4, 3, 1],
    [1, 9, 23, 23],
  ])(
    "%i channels, %i → %i columns, %i rows, also an enlargement",
    async (channels, width, newWidth, newHeight) => {
      const pair = {
        whole: (image: Mat) => resizeMat(image, newWidth, newHeight),
        banded: (image: Mat) => resizeMatInBands(image, newWidth, newHeight),
      };
      expect(await agree(noise(width, 17, channels), pair)).toBe(true);
    },
  );

  it.each([
    ["an enlargement", 10, 12],
    ["to no rows", 10, 0],
    ["a whole-number scale", 12, 4],
    ["a scale without a shorter period", 2401, 2400],
  ])("resizes %s whole", (_name, sourceRows, rows) => {
    expect(areaBands(sourceRows, rows, 8)).toBeNull();
  });

  it("keeps the scale in bands a whole number of its periods high", () => {
    // 2700 → 2400 rows repeats every 8 rows (9 source rows).
    const plan = areaBands(2700, 2400, 163);
    expect(plan?.height).toBe(160);
    expect(plan?.bands[1]).toMatchObject({ top: 160, sourceTop: 180 });
  });
});

describe("filling bands", () => {
  it("lets other work run between bands", async () => {
    let otherTaskRan = false;
    setTimeout(() => (otherTaskRan = true), 0);
    const seen: boolean[] = [];
    const result = await fillInRowBands(cv, 7, 2, cv.CV_8UC1, (_top, count) => {
      seen.push(otherTaskRan);
      return new cv.Mat(count, 2, cv.CV_8UC1);
    });
    expect(seen).toEqual([false, true, true]);
    result.delete();
  });

  it.each([
    [
      "a band fails",
      () => {
        throw new Error("band failed");
      },
      "band failed",
    ],
    [
      "a band has another type",
      (_top: number, count: number) => new cv.Mat(count, 2, cv.CV_8UC3),
      "A band does not match the image it belongs to",
    ],
    [
      "a band has another width",
      (_top: number, count: number) => new cv.Mat(count, 3, cv.CV_8UC1),
      "A band does not match the image it belongs to",
    ],
  ])("rejects and keeps nothing when %s", async (_name, bandOf, message) => {
    await expect(
      fillInRowBands(cv, 7, 2, cv.CV_8UC1, bandOf as never),
    ).rejects.toThrow(message);
    expect(mats.live()).toEqual([]);
  });
});
