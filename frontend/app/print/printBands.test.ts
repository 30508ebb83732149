// @vitest-environment node
// The composition's banded steps give the bytes of the whole-image ones: region copies against
// the whole copy, and the replay of the edits and the fit cut into bands of a few rows against
// the same made in one band.
import {
  afterAll,
  afterEach,
  beforeAll,
  describe,
  expect,
  it,
  vi,
} from "vitest";
import type { CV, Mat } from "../imaging/cv";
import {
  makeImage,
  realRuntime,
  RUNTIME_LOAD_MS,
  sameBytes,
  seededRandom,
} from "../imaging/testImages";
import type { CropRect, OperationState } from "../library/libraryPhoto";
import { bandRows } from "../imaging/pixelImages";
import { replayEditOperations } from "./editReplay";
import { fitToTarget } from "./fitToTarget";
import { copyRegion, copyRegionInBands } from "./matRegions";
import { trackMats, type MatTracker } from "./matTracking";

vi.mock(import("../imaging/pixelImages"), async (original) => ({
  ...(await original()),
  bandRows: vi.fn(() => 2),
}));

// The work with every image in a single band, as if it were done whole.
async function inOneBand(work: () => Promise<Mat>): Promise<Mat> {
  vi.mocked(bandRows).mockReturnValue(1 << 20);
  try {
    return await work();
  } finally {
    vi.mocked(bandRows).mockReturnValue(2);
  }
}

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

function noise(width: number, height: number, channels: number): Mat {
  const random = seededRandom(width * 31 + height * 17 + channels);
  return makeImage(cv, width, height, channels, () =>
    Array.from({ length: channels }, () => Math.floor(random() * 256)),
  );
}

describe("region copies in bands", () => {
  const cases = [
    ["the whole picture", 0, 0, 9, 7],
    ["one row", 2, 3, 5, 1],
    ["one column", 4, 0, 1, 7],
    ["one pixel", 8, 6, 1, 1],
    ["an odd part at the bottom right", 3, 2, 6, 5],
  ] as const;
  it.each(
    cases.flatMap(([name, left, top, width, height]) =>
      [1, 3, 4].map((channels) => ({
        name,
        channels,
        left,
        top,
        width,
        height,
      })),
    ),
  )("$name, $channels channels", async ({ channels, ...region }) => {
    const image = noise(9, 7, channels);
    const whole = copyRegion(cv, image, region);
    const banded = await copyRegionInBands(cv, image, region);
    expect([banded.cols, banded.rows]).toEqual([region.width, region.height]);
    expect(sameBytes(banded, whole)).toBe(true);
    expect(mats.othersAlive(image, whole, banded)).toBe(0);
  });
});

const rect = (changes: Partial<CropRect>): CropRect => ({
  x: 0.1,
  y: 0.15,
  width: 0.8,
  height: 0.7,
  rotate: 0,
  rotated: false,
  ...changes,
});
const state = (changes: Partial<OperationState>): OperationState => ({
  adjustments: { brightness: 0, contrast: 0, saturation: 0 },
  rotation: 0,
  autoEnhance: false,
  ...changes,
});

// The replay and the fit each take their image over, so each side gets a copy of its own.
const copyOf = (image: Mat) => {
  const copy = new cv.Mat();
  image.copyTo(copy);
  return copy;
};

describe("the replay in bands", () => {
  const first = rect({ rotate: 7 });
  it.each([
    ["a crop", state({ cropRect: rect({}) })],
    ["a crop turned 3°", state({ cropRect: rect({ rotate: 3 }) })],
    [
      "a crop turned a quarter back",
      state({ cropRect: rect({ rotate: -90 }) }),
    ],
    [
      "a whole-picture crop turned",
      state({
        cropRect: rect({ x: 0, y: 0, width: 1, height: 1, rotate: 11 }),
      }),
    ],
    [
      "two crops, the first turned",
      state({
        cropRect: rect({ x: 0.2 }),
        cropSteps: [first, rect({ x: 0.2 })],
      }),
    ],
    [
      "adjustments after a turned crop",
      state({
        cropRect: rect({ rotate: -4.5 }),
        adjustments: { brightness: 10, contrast: 5, saturation: 5 },
      }),
    ],
    [
      "adjustments alone",
      state({
        adjustments: { brightness: -20, contrast: 30, saturation: -40 },
      }),
    ],
  ])("%s", async (_name, edits) => {
    const image = noise(31, 23, 4);
    const whole = await inOneBand(() =>
      replayEditOperations(copyOf(image), edits),
    );
    const banded = await replayEditOperations(copyOf(image), edits);
    expect(sameBytes(banded, whole)).toBe(true);
    expect(mats.othersAlive(image, whole, banded)).toBe(0);
  });

  it("hands back the image itself without edits", async () => {
    const image = noise(3, 3, 4);
    expect(await replayEditOperations(image, null)).toBe(image);
  });
});

describe("the fit in bands", () => {
  it.each([
    ["shrunk, cut at the sides", 31, 23, 11, 12, 0, 0],
    ["shrunk, cut and moved", 31, 23, 11, 12, 2, -1],
    ["enlarged, cut top and bottom", 9, 13, 20, 17, 0, 1],
    ["only cut", 12, 9, 12, 5, 0, 0],
    ["already the target", 7, 5, 7, 5, 0, 0],
  ])("%s", async (_name, w, h, tw, th, ox, oy) => {
    const image = noise(w, h, 4);
    const whole = await inOneBand(() =>
      fitToTarget(copyOf(image), tw, th, ox, oy),
    );
    const banded = await fitToTarget(copyOf(image), tw, th, ox, oy);
    expect([banded.cols, banded.rows]).toEqual([tw, th]);
    expect(sameBytes(banded, whole)).toBe(true);
    expect(mats.othersAlive(image, whole, banded)).toBe(0);
  });

  it("deletes the image it took over when the fit fails", async () => {
    await expect(fitToTarget(noise(4, 4, 4), 0, 0, 0, 0)).rejects.toBeDefined();
    expect(mats.live()).toEqual([]);
  });
});
