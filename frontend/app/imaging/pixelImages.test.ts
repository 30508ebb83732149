// @vitest-environment node
import { beforeAll, describe, expect, it } from "vitest";
import type { CV } from "./cv";
import {
  matFromPixelImage,
  pixelImageOf,
  PIXEL_BAND_BYTES,
} from "./pixelImages";
import {
  makeImage,
  realRuntime,
  sameBytes,
  RUNTIME_LOAD_MS,
} from "./testImages";

let cv: CV;
beforeAll(async () => {
  cv = await realRuntime();
}, RUNTIME_LOAD_MS);

// A picture whose every byte tells its position, so that a shifted band shows.
const numbered = (x: number, y: number) => [
  x % 251,
  y % 241,
  (x + y) % 239,
  255,
];

describe("pixels out of a Mat", () => {
  it("copies a photo larger than one band in several tasks, byte for byte", async () => {
    const side = 1500;
    expect(side * side * 4).toBeGreaterThan(PIXEL_BAND_BYTES);
    const mat = makeImage(cv, side, side, 4, numbered);
    let otherTaskRan = false;
    setTimeout(() => (otherTaskRan = true), 0);
    try {
      const image = await pixelImageOf(mat);
      expect(otherTaskRan).toBe(true);
      expect([image.width, image.height, image.channels]).toEqual([
        side,
        side,
        4,
      ]);
      const sizes = image.pieces.map((piece) => piece.byteLength);
      expect(sizes.length).toBeGreaterThan(1);
      expect(Math.max(...sizes)).toBeLessThanOrEqual(PIXEL_BAND_BYTES);
      const joined = Buffer.concat(image.pieces.map((p) => Buffer.from(p)));
      expect(Buffer.compare(joined, Buffer.from(mat.data))).toBe(0);
    } finally {
      mat.delete();
    }
  });

  it("copies a small photo within the task that asked", async () => {
    const mat = makeImage(cv, 5, 3, 3, numbered);
    let otherTaskRan = false;
    setTimeout(() => (otherTaskRan = true), 0);
    const image = await pixelImageOf(mat);
    expect(otherTaskRan).toBe(false);
    expect(image.pieces).toHaveLength(1);
    expect(Array.from(new Uint8Array(image.pieces[0]))).toEqual(
      Array.from(mat.data),
    );
    mat.delete();
  });

  it("fails when the Mat is deleted between two bands", async () => {
    const mat = makeImage(cv, 1500, 1500, 4, numbered);
    const copy = pixelImageOf(mat);
    mat.delete();
    await expect(copy).rejects.toThrow("Mat object is invalid or deleted");
  });

  it("refuses a region view, whose rows are not contiguous", async () => {
    const mat = makeImage(cv, 8, 8, 4, numbered);
    const view = mat.roi(new cv.Rect(1, 1, 4, 4));
    await expect(pixelImageOf(view)).rejects.toThrow(
      "Only continuous 8-bit images cross to the worker",
    );
    view.delete();
    mat.delete();
  });
});

describe("a Mat from pixels", () => {
  it.each([1, 3, 4])(
    "rebuilds a %i-channel picture exactly",
    async (channels) => {
      const mat = makeImage(cv, 7, 5, channels, numbered);
      const rebuilt = matFromPixelImage(cv, await pixelImageOf(mat));
      expect([rebuilt.cols, rebuilt.rows, rebuilt.channels()]).toEqual([
        7,
        5,
        channels,
      ]);
      expect(sameBytes(rebuilt, mat)).toBe(true);
      mat.delete();
      rebuilt.delete();
    },
  );

  it("rebuilds a picture from pieces that cut through its rows", () => {
    const mat = makeImage(cv, 5, 4, 3, numbered);
    const bytes = Uint8Array.from(mat.data);
    const pieces = [bytes.slice(0, 7), bytes.slice(7, 52), bytes.slice(52)];
    const rebuilt = matFromPixelImage(cv, {
      pieces: pieces.map((piece) => piece.buffer),
      width: 5,
      height: 4,
      channels: 3,
    });
    expect(sameBytes(rebuilt, mat)).toBe(true);
    mat.delete();
    rebuilt.delete();
  });

  const image = (pieces: unknown, width = 2, channels = 4) => ({
    pieces,
    width,
    height: 2,
    channels,
  });
  it.each([
    ["nothing", undefined],
    ["too few bytes", image([new ArrayBuffer(11)], 2, 3)],
    [
      "pieces of too many bytes",
      image([new ArrayBuffer(8), new ArrayBuffer(9)]),
    ],
    ["two channels", image([new ArrayBuffer(8)], 2, 2)],
    ["a typed array for a piece", image([new Uint8Array(16)])],
    ["one buffer for the pieces", image(new ArrayBuffer(16))],
    ["a fractional width", image([new ArrayBuffer(12)], 1.5)],
  ])("refuses %s", (_name, value) => {
    expect(() => matFromPixelImage(cv, value)).toThrow("Invalid pixel image");
  });
});
