import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import type { Mat } from "./cv";
import { matFromPhotoSource } from "./photoDecoding";
import { realRuntime, RUNTIME_LOAD_MS } from "./testImages";
import { tiffDataUrl, tiffFile, type TiffPage } from "./tiffFiles";
import { decodeImageSource } from "./workerDecode";

beforeAll(async () => {
  await realRuntime();
}, RUNTIME_LOAD_MS);
afterEach(() => vi.unstubAllGlobals());

const realFetch = globalThis.fetch;

// The scheme's answer for the kept file (404 once it is gone); data URLs read as they are.
function serveKept(bytes: ArrayBuffer | null) {
  const fetched: string[] = [];
  vi.stubGlobal(
    "fetch",
    vi.fn(async (url: string) => {
      if (url.startsWith("data:")) return realFetch(url);
      fetched.push(url);
      return bytes ? new Response(bytes) : new Response(null, { status: 404 });
    }),
  );
  return fetched;
}

// What the web view's decoder is handed; it decodes nothing here.
function watchBitmaps() {
  const handed: { type: string; bytes: number[]; options: unknown }[] = [];
  vi.stubGlobal(
    "createImageBitmap",
    vi.fn(async (blob: Blob, options: unknown) => {
      const bytes = Array.from(new Uint8Array(await blob.arrayBuffer()));
      handed.push({ type: blob.type, bytes, options });
      throw new Error("no decoder here");
    }),
  );
  return handed;
}

const page: TiffPage = {
  width: 3,
  height: 2,
  bits: 16,
  channels: 4,
  samples: Array.from({ length: 24 }, (_, i) => (i * 9973) % 65536),
};

async function valuesAndSize(mat: Mat) {
  try {
    return [mat.cols, mat.rows, Array.from(mat.data)];
  } finally {
    mat.delete();
  }
}

const kept = (type: string) => ({ file: "5f1c-name", type });

describe("a photo file the back end kept", () => {
  it.each([
    ["the worker", decodeImageSource],
    ["the page thread", matFromPhotoSource],
  ])("is a TIFF decoded by %s as its data URL is", async (_, decode) => {
    for (const littleEndian of [true, false]) {
      const fetched = serveKept(tiffFile([page], littleEndian));
      const fromKept = await valuesAndSize(await decode(kept("image/tiff")));
      const fromUrl = tiffDataUrl([page], littleEndian);
      expect(fromKept).toEqual(await valuesAndSize(await decode(fromUrl)));
      expect(fetched).toEqual(["/kept-bytes/5f1c-name"]);
    }
  });

  it("reaches the web view's decoder in the worker as its data URL does, typed", async () => {
    const png = Uint8Array.from([0x89, 0x50, 0x4e, 0x47, 13, 10, 26, 10, 1]);
    serveKept(png.buffer);
    const handed = watchBitmaps();
    const url = `data:image/png;base64,${btoa(String.fromCharCode(...png))}`;
    for (const source of [kept("image/png"), url])
      await expect(decodeImageSource(source)).rejects.toThrow(
        "Failed to load image",
      );
    const expected = {
      type: "image/png",
      bytes: Array.from(png),
      options: { imageOrientation: "from-image" },
    };
    expect(handed).toEqual([expected, expected]);
  });

  it.each([
    ["the worker", decodeImageSource],
    ["the page thread", matFromPhotoSource],
  ])("fails in %s when it is no longer kept", async (_, decode) => {
    serveKept(null);
    const handed = watchBitmaps();
    await expect(decode(kept("image/tiff"))).rejects.toThrow(
      "Failed to read the photo's file: it is no longer kept",
    );
    await expect(decode(kept("image/png"))).rejects.toThrow(
      "Failed to read the photo's file: it is no longer kept",
    );
    expect(handed).toEqual([]);
  });
});
