import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { trackMats, type MatTracker } from "../print/matTracking";
import { matFromImageInBands } from "./bandedDecode";
import type { CV } from "./cv";
import { PIXEL_BAND_BYTES } from "./pixelImages";
import { realRuntime, RUNTIME_LOAD_MS } from "./testImages";

let runtime: CV;
let tracker: MatTracker | null = null;
beforeAll(async () => {
  runtime = await realRuntime();
}, RUNTIME_LOAD_MS);
afterEach(() => {
  tracker?.uninstall();
  tracker = null;
  vi.restoreAllMocks();
});

const byte = (x: number, y: number, channel: number) =>
  (x * 7 + y * 13 + channel * 61) % 256;

// A canvas that "draws" rows of a picture given by `byte`: a draw of source rows [top, top + n)
// at the canvas's top is what the next read of n rows gives back.
function pictureCanvas(failOnRead = Infinity) {
  let top = 0;
  let reads = 0;
  const draws: number[][] = [];
  const context = {
    imageSmoothingEnabled: true,
    clearRect: vi.fn(),
    drawImage: vi.fn((_image: unknown, ...place: number[]) => {
      draws.push(place);
      top = place[1];
    }),
    getImageData: vi.fn((_x: number, _y: number, w: number, h: number) => {
      if (++reads >= failOnRead) throw new Error("pixels unavailable");
      const data = new Uint8ClampedArray(w * h * 4);
      for (let y = 0; y < h; y++)
        for (let x = 0; x < w; x++)
          for (let c = 0; c < 4; c++)
            data[(y * w + x) * 4 + c] = byte(x, top + y, c);
      return { data, width: w, height: h };
    }),
  };
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(
    context as never,
  );
  return { context, draws };
}

const picture = (
  width: number,
  height: number,
  decode: () => Promise<unknown> = async () => undefined,
) =>
  ({
    naturalWidth: width,
    naturalHeight: height,
    decode,
  }) as unknown as HTMLImageElement;

describe("matFromImageInBands", () => {
  // 1024 px rows of 4 KiB: 512 rows make one band.
  it.each([
    ["one band", 1024, 300, [[0, 0, 1024, 300, 0, 0, 1024, 300]]],
    [
      "bands with a shorter last one",
      1024,
      1300,
      [
        [0, 0, 1024, 512, 0, 0, 1024, 512],
        [0, 512, 1024, 512, 0, 0, 1024, 512],
        [0, 1024, 1024, 276, 0, 0, 1024, 276],
      ],
    ],
    ["a single row", 7, 1, [[0, 0, 7, 1, 0, 0, 7, 1]]],
  ])("reads %s into the right rows", async (_, width, height, draws) => {
    expect(PIXEL_BAND_BYTES / (1024 * 4)).toBe(512);
    const canvas = pictureCanvas();
    const mat = await matFromImageInBands(picture(width, height));
    try {
      expect(canvas.draws).toEqual(draws);
      expect(canvas.context.imageSmoothingEnabled).toBe(false);
      expect([mat.cols, mat.rows, mat.channels()]).toEqual([width, height, 4]);
      const expected = new Uint8Array(width * height * 4);
      for (let y = 0; y < height; y++)
        for (let x = 0; x < width; x++)
          for (let c = 0; c < 4; c++)
            expected[(y * width + x) * 4 + c] = byte(x, y, c);
      expect(Buffer.from(mat.data).equals(Buffer.from(expected))).toBe(true);
    } finally {
      mat.delete();
    }
  });

  it("lets other work run between bands", async () => {
    pictureCanvas();
    const order: string[] = [];
    const decoding = matFromImageInBands(picture(1024, 1100)).then((mat) => {
      order.push("decoded");
      mat.delete();
    });
    setTimeout(() => order.push("other work"), 0);
    await decoding;
    expect(order).toEqual(["other work", "decoded"]);
  });

  it("fails with its own text and leaves no Mat behind when a band cannot be read", async () => {
    tracker = trackMats(runtime);
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    pictureCanvas(2);
    await expect(matFromImageInBands(picture(1024, 1300))).rejects.toThrow(
      "Failed to create Mat from image",
    );
    expect(tracker.live()).toEqual([]);
  });

  it("has the image decoded before the first band is drawn", async () => {
    const canvas = pictureCanvas();
    let drawsAtDecode = -1;
    const decode = vi.fn(async () => {
      drawsAtDecode = canvas.draws.length;
    });
    (await matFromImageInBands(picture(8, 4, decode))).delete();
    expect(decode).toHaveBeenCalledTimes(1);
    expect(drawsAtDecode).toBe(0);
    expect(canvas.draws).toHaveLength(1);
  });

  it("fails with its own text and draws nothing when the image does not decode", async () => {
    tracker = trackMats(runtime);
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const canvas = pictureCanvas();
    const broken = vi.fn(async () => {
      throw new DOMException("Decoding failed", "EncodingError");
    });
    await expect(matFromImageInBands(picture(8, 4, broken))).rejects.toThrow(
      "Failed to create Mat from image",
    );
    expect(canvas.draws).toEqual([]);
    expect(tracker.live()).toEqual([]);
  });
});
