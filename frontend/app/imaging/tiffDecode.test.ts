// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  decodeTiff,
  decodeTiffDataUrl,
  flattenOntoWhite,
  isTiffDataUrl,
} from "./tiffDecode";
import { tiffDataUrl, tiffFile, type TiffPage } from "./tiffFiles";

const page = (changes: Partial<TiffPage>): TiffPage => ({
  width: 2,
  height: 1,
  bits: 8,
  channels: 3,
  samples: [10, 20, 30, 200, 150, 100],
  ...changes,
});

// The default page's pixels, opaque; and the same pixels in 16 bits with other low bytes.
const OPAQUE_PAIR = [10, 20, 30, 255, 200, 150, 100, 255];
const SIXTEEN_BITS = page({
  bits: 16,
  samples: [0x0aff, 0x1400, 0x1e80, 0xc812, 0x9601, 0x64ff],
});

describe("decodeTiff", () => {
  it.each([
    ["8-bit RGB", [page({})], true, OPAQUE_PAIR],
    ["16-bit RGB keeps the high byte", [SIXTEEN_BITS], true, OPAQUE_PAIR],
    ["16-bit RGB in big-endian order", [SIXTEEN_BITS], false, OPAQUE_PAIR],
    [
      "8-bit grey",
      [page({ channels: 1, samples: [0, 180] })],
      true,
      [0, 0, 0, 255, 180, 180, 180, 255],
    ],
    [
      "8-bit RGBA flattened onto white",
      [page({ channels: 4, samples: [0, 0, 0, 0, 100, 50, 0, 128] })],
      true,
      [255, 255, 255, 255, 177, 152, 127, 255],
    ],
    [
      "16-bit RGBA flattened onto white",
      [
        page({
          bits: 16,
          channels: 4,
          samples: [0, 0, 0, 0, 0x6400, 0x3200, 0, 0xffff],
        }),
      ],
      true,
      [255, 255, 255, 255, 100, 50, 0, 255],
    ],
    [
      "the first page of several",
      [page({}), page({ width: 3, samples: [1, 2, 3, 4, 5, 6, 7, 8, 9] })],
      true,
      [10, 20, 30, 255, 200, 150, 100, 255],
    ],
  ])("%s", (_name, pages, little, rgba) => {
    const decoded = decodeTiff(tiffFile(pages, little));
    expect([decoded.width, decoded.height]).toEqual([2, 1]);
    expect(Array.from(decoded.data)).toEqual(rgba);
  });

  it.each([
    ["an empty file", new ArrayBuffer(0)],
    ["a cut-off file", tiffFile([page({})]).slice(0, 12)],
    ["a JPEG", new Uint8Array([0xff, 0xd8, 0xff, 0xe0, 0, 16]).buffer],
  ])("refuses %s with a reason", (_name, bytes) => {
    expect(() => decodeTiff(bytes)).toThrow(/^Failed to decode TIFF image: /);
  });

  it("reads a data URL", async () => {
    const decoded = await decodeTiffDataUrl(tiffDataUrl([page({})]));
    expect(decoded.data.slice(0, 4)).toEqual(
      new Uint8ClampedArray([10, 20, 30, 255]),
    );
  });
});

describe("isTiffDataUrl", () => {
  it.each([
    ["little-endian TIFF", tiffDataUrl([page({})]), true],
    ["big-endian TIFF", tiffDataUrl([page({})], false), true],
    ["TIFF under any label", "data:image/jpeg;base64,SUkqAAgAAAA", true],
    ["JPEG", "data:image/jpeg;base64,/9j/4AAQSkZJRg", false],
    ["PNG", "data:image/png;base64,iVBORw0KGgo", false],
    ["not base64", "data:image/tif,SUkqAAgAAAA", false],
    ["not a data URL", "SUkqAAgAAAA", false],
  ])("%s: %s", (_name, url, expected) => {
    expect(isTiffDataUrl(url)).toBe(expected);
  });
});

describe("flattenOntoWhite", () => {
  it("leaves opaque pixels alone and puts the others on white", () => {
    const pixels = new Uint8ClampedArray([
      9, 8, 7, 255, 9, 8, 7, 0, 255, 0, 0, 51,
    ]);
    flattenOntoWhite(pixels);
    expect(Array.from(pixels)).toEqual([
      9, 8, 7, 255, 255, 255, 255, 255, 255, 204, 204, 255,
    ]);
  });
});
