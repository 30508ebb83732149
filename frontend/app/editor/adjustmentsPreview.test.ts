import {
  afterEach,
  beforeAll,
  beforeEach,
  describe,
  expect,
  it,
  vi,
} from "vitest";
import type { CV, Mat } from "../imaging/cv";
import { applyImageAdjustments } from "../imaging/imageOperations";
import { realRuntime, RUNTIME_LOAD_MS } from "../imaging/testImages";
import {
  adjustedPreview,
  makeWorkingCopy,
  releaseWorkingCopy,
  unadjustedPreview,
  workingCopyOf,
  type WorkingCopy,
} from "./adjustmentsPreview";

let cv: CV;
beforeAll(async () => {
  cv = await realRuntime();
}, RUNTIME_LOAD_MS);

type Pixel = (x: number, y: number) => number[];

// A decoded picture as the page's canvas would draw it: its size and its pixels.
const picture = (width: number, height: number, pixel?: Pixel) =>
  ({
    naturalWidth: width,
    naturalHeight: height,
    width,
    height,
    pixel,
  }) as unknown as HTMLImageElement;

const diagonal: Pixel = (x, y) => [x % 256, y % 256, (x + y) % 256, 255];

// jsdom has no 2D canvas: this one paints the drawn picture's pixels for reading back and keeps
// the pixels of every encoding under the URL it answers.
const encoded = new Map<string, Uint8Array>();
let encodingFails = false;

function installCanvas() {
  class FakeImageData {
    constructor(
      public data: Uint8ClampedArray,
      public width: number,
      public height: number,
    ) {}
  }
  vi.stubGlobal("ImageData", FakeImageData);
  let drawn: { pixel?: Pixel } | null = null;
  let put = new Uint8Array();
  const context = {
    drawImage: (image: { pixel?: Pixel }) => (drawn = image),
    getImageData: (_x: number, _y: number, width: number, height: number) => {
      const data = new Uint8ClampedArray(width * height * 4);
      // Only the size matters to a picture without pixels of its own: plain white.
      if (!drawn!.pixel) return { data: data.fill(255), width, height };
      for (let y = 0; y < height; y++)
        for (let x = 0; x < width; x++)
          data.set(drawn!.pixel(x, y), (y * width + x) * 4);
      return { data, width, height };
    },
    putImageData: (pixels: FakeImageData) =>
      (put = Uint8Array.from(pixels.data)),
  };
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(
    context as never,
  );
  vi.spyOn(HTMLCanvasElement.prototype, "toDataURL").mockImplementation(() => {
    if (encodingFails) return "data:,";
    const url = `data:image/jpeg;base64,${encoded.size}`;
    encoded.set(url, put);
    return url;
  });
}

const copies: WorkingCopy[] = [];
const mats: Mat[] = [];
beforeEach(() => {
  encoded.clear();
  encodingFails = false;
  installCanvas();
  vi.spyOn(console, "error").mockImplementation(() => undefined);
});
afterEach(() => {
  copies.splice(0).forEach(releaseWorkingCopy);
  mats.splice(0).forEach((mat) => mat.delete());
  (globalThis as { cv?: CV }).cv = cv;
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

function workingCopy(width: number, height: number, pixel?: Pixel) {
  const copy = makeWorkingCopy(picture(width, height, pixel));
  copies.push(copy);
  return copy;
}

// Byte comparison: deep equality of large arrays is far too slow.
const bytesOf = (url: string) => Buffer.from(encoded.get(url)!).toString("hex");
const matBytes = (mat: Mat) => Buffer.from(mat.data).toString("hex");

const FALLBACK = "data:image/jpeg;base64,PHOTO";

describe("makeWorkingCopy", () => {
  it.each([
    [4000, 3000, 1024, 768],
    [800, 600, 800, 600],
  ])(
    "a %i × %i px picture gets a %i × %i px working copy",
    (width, height, copyWidth, copyHeight) => {
      const { decoded, working } = workingCopy(width, height);
      expect([decoded.cols, decoded.rows]).toEqual([width, height]);
      expect([working.cols, working.rows, working.channels()]).toEqual([
        copyWidth,
        copyHeight,
        4,
      ]);
    },
  );
});

describe("adjustedPreview", () => {
  it("shows the working copy unchanged, as a JPEG, when every value is 0", () => {
    const { working } = workingCopy(6, 4, diagonal);
    const url = adjustedPreview(
      working,
      { brightness: 0, contrast: 0, saturation: 0 },
      FALLBACK,
    );
    expect(url).not.toBe(FALLBACK);
    expect(bytesOf(url)).toBe(matBytes(working));
  });

  it("adjusts a fresh copy each time, so adjustments never accumulate", () => {
    const { working } = workingCopy(6, 4, diagonal);
    const before = matBytes(working);
    const values = { brightness: 20, contrast: -10, saturation: 30 };
    const expected = applyImageAdjustments(working, values);
    mats.push(expected);

    const first = adjustedPreview(working, values, FALLBACK);
    const second = adjustedPreview(working, values, FALLBACK);
    expect(bytesOf(first)).toBe(matBytes(expected));
    expect(bytesOf(second)).toBe(bytesOf(first));
    expect(bytesOf(first)).not.toBe(before);
    expect(matBytes(working)).toBe(before);
  });

  it("shows the fallback without a working copy or without the image library", () => {
    const { working } = workingCopy(6, 4, diagonal);
    expect(
      adjustedPreview(
        null,
        { brightness: 10, contrast: 0, saturation: 0 },
        FALLBACK,
      ),
    ).toBe(FALLBACK);
    (globalThis as { cv?: CV }).cv = undefined;
    expect(
      adjustedPreview(
        working,
        { brightness: 10, contrast: 0, saturation: 0 },
        FALLBACK,
      ),
    ).toBe(FALLBACK);
    expect(workingCopyOf(picture(6, 4, diagonal), FALLBACK)).toEqual({
      copy: null,
      preview: FALLBACK,
    });
  });
});

describe("failures end in the fallback with their console line", () => {
  it.each([
    [
      "the unadjusted preview",
      (w: Mat) =>
        adjustedPreview(
          w,
          { brightness: 0, contrast: 0, saturation: 0 },
          FALLBACK,
        ),
      "AdjustmentsModal: Error displaying original thumbnail:",
    ],
    [
      "an adjusted preview",
      (w: Mat) =>
        adjustedPreview(
          w,
          { brightness: 5, contrast: 0, saturation: 0 },
          FALLBACK,
        ),
      "AdjustmentsModal: Error during adjustment processing:",
    ],
    [
      "the reset preview",
      (w: Mat) => unadjustedPreview(w, FALLBACK),
      "Failed to reset preview:",
    ],
  ])("%s", (_case, show, line) => {
    const { working } = workingCopy(6, 4, diagonal);
    encodingFails = true;
    expect(show(working)).toBe(FALLBACK);
    expect(console.error).toHaveBeenCalledWith(line, expect.any(Error));
  });

  it("a working copy that cannot be encoded is released and not kept", () => {
    encodingFails = true;
    const deleted = vi.spyOn(cv.Mat.prototype, "delete");
    expect(workingCopyOf(picture(6, 4, diagonal), FALLBACK)).toEqual({
      copy: null,
      preview: FALLBACK,
    });
    expect(console.error).toHaveBeenCalledWith(
      "Failed to load image to Image Library:",
      expect.any(Error),
    );
    expect(deleted.mock.calls.length).toBeGreaterThanOrEqual(2);
  });
});

describe("workingCopyOf", () => {
  it("answers the working copy and its JPEG", () => {
    const { copy, preview } = workingCopyOf(
      picture(2000, 1000, diagonal),
      FALLBACK,
    );
    copies.push(copy!);
    expect([copy!.working.cols, copy!.working.rows]).toEqual([1024, 512]);
    expect(bytesOf(preview)).toBe(matBytes(copy!.working));
  });
});
