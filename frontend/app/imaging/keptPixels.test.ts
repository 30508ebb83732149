import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { trackMats, type MatTracker } from "../print/matTracking";
import type { CV } from "./cv";
import { isKeptPixels, matFromKeptPixels } from "./keptPixels";
import { realRuntime, RUNTIME_LOAD_MS } from "./testImages";

let runtime: CV;
let tracker: MatTracker | null = null;
beforeAll(async () => {
  runtime = await realRuntime();
}, RUNTIME_LOAD_MS);
afterEach(() => {
  tracker?.uninstall();
  tracker = null;
  vi.unstubAllGlobals();
});

const rgbByte = (index: number) => (index * 37 + 11) % 256;

// The scheme's answer: `bytes` RGB bytes of the pattern, cut into pieces of the given sizes.
function serveKept(bytes: number, pieces: number[], status = 200) {
  const fetched: string[] = [];
  vi.stubGlobal(
    "fetch",
    vi.fn(async (path: string) => {
      fetched.push(path);
      const all = Uint8Array.from({ length: bytes }, (_, i) => rgbByte(i));
      let at = 0;
      const body = new ReadableStream<Uint8Array>({
        pull(controller) {
          if (at >= all.length) return controller.close();
          const size = pieces.shift() ?? all.length;
          controller.enqueue(all.slice(at, at + size));
          at += size;
        },
      });
      return new Response(status === 200 ? body : null, { status });
    }),
  );
  return fetched;
}

const kept = (width: number, height: number) => ({
  pixels: "0b7e-name",
  width,
  height,
  channels: 3,
});

describe("the back end's pixels read into a Mat", () => {
  it.each([
    ["in one piece", []],
    ["in pieces that split pixels", [1, 2, 4, 5, 7, 3, 1]],
    ["a byte at a time", Array.from({ length: 60 }, () => 1)],
  ])("fills an RGBA Mat with them, opaque, %s", async (_, pieces) => {
    const fetched = serveKept(5 * 4 * 3, [...pieces]);
    const mat = await matFromKeptPixels(runtime, kept(5, 4));
    try {
      expect(fetched).toEqual(["/kept-bytes/0b7e-name"]);
      expect([mat.cols, mat.rows, mat.channels()]).toEqual([5, 4, 4]);
      const expected = Array.from({ length: 5 * 4 * 4 }, (_, i) =>
        i % 4 === 3 ? 255 : rgbByte((i >> 2) * 3 + (i % 4)),
      );
      expect(Array.from(mat.data)).toEqual(expected);
    } finally {
      mat.delete();
    }
  });

  it.each([
    ["fewer pixels came than the photo has", 5 * 4 * 3 - 1, 200],
    ["more pixels came than the photo has", 5 * 4 * 3 + 3, 200],
    ["more pixels came than the photo has", 5 * 4 * 3 + 1, 200],
    ["the photo's pixels are no longer kept", 0, 404],
  ])("fails when %s, leaving no Mat", async (cause, bytes, status) => {
    tracker = trackMats(runtime);
    serveKept(bytes, [7, 11], status);
    await expect(matFromKeptPixels(runtime, kept(5, 4))).rejects.toThrow(
      `Failed to read the photo's pixels: ${cause}`,
    );
    expect(tracker.live()).toEqual([]);
  });

  it("tells kept pixels from other sources", () => {
    expect(isKeptPixels(kept(5, 4))).toBe(true);
    expect(isKeptPixels("data:image/jpeg;base64,AAAA")).toBe(false);
    expect(isKeptPixels({ ...kept(5, 4), channels: 4 })).toBe(false);
    expect(isKeptPixels({ ...kept(5, 4), width: 2.5 })).toBe(false);
    expect(isKeptPixels(null)).toBe(false);
  });
});
