// A print's photo decoded by the back end: its pixels are kept there under a name, upright and
// in sRGB, and fetched once from the application's own scheme as bytes, read into an RGBA Mat as
// they arrive so that no second full-size copy of them exists in the web view.
import { release, type CV, type Mat } from "./cv";
import { fetchKept } from "./keptFetch";
import type { KeptFile } from "./keptFile";

export interface KeptPixels {
  pixels: string;
  width: number;
  height: number;
  channels: number;
}

// What a photo is decoded from: a data URL of its file, or its pixels or its file kept by the
// back end.
export type PhotoSource = string | KeptPixels | KeptFile;

export function isKeptPixels(source: unknown): source is KeptPixels {
  const kept = source as Partial<KeptPixels> | null;
  return (
    typeof kept?.pixels === "string" &&
    Number.isInteger(kept.width) &&
    Number.isInteger(kept.height) &&
    kept.channels === 3
  );
}

const tooMany = () => new Error("more pixels came than the photo has");

// Writes 3-byte pixels as 4-byte ones with alpha 255; a pixel split between two pieces of the
// stream waits in `partial`.
class RgbToRgba {
  private readonly partial = new Uint8Array(3);
  private partialBytes = 0;
  private written = 0;

  constructor(private readonly capacity: number) {}

  get complete(): boolean {
    return this.written === this.capacity && this.partialBytes === 0;
  }

  write(target: Uint8Array, piece: Uint8Array): void {
    let at = 0;
    while (this.partialBytes > 0 && at < piece.length) {
      this.partial[this.partialBytes++] = piece[at++];
      if (this.partialBytes === 3) {
        this.partialBytes = 0;
        this.put(target, this.partial, 0);
      }
    }
    const end = at + Math.floor((piece.length - at) / 3) * 3;
    for (; at < end; at += 3) this.put(target, piece, at);
    if (at < piece.length && this.written === this.capacity) throw tooMany();
    while (at < piece.length) this.partial[this.partialBytes++] = piece[at++];
  }

  private put(target: Uint8Array, from: Uint8Array, at: number): void {
    if (this.written + 4 > this.capacity) throw tooMany();
    const to = this.written;
    target[to] = from[at];
    target[to + 1] = from[at + 1];
    target[to + 2] = from[at + 2];
    target[to + 3] = 255;
    this.written = to + 4;
  }
}

async function keptBytes(name: string): Promise<ReadableStream<Uint8Array>> {
  const response = await fetchKept(
    name,
    "the photo's pixels are no longer kept",
  );
  return response.body as ReadableStream<Uint8Array>;
}

async function readInto(
  mat: Mat,
  stream: ReadableStream<Uint8Array>,
  writer: RgbToRgba,
): Promise<void> {
  const reader = stream.getReader();
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    // The view is taken again for every piece: a grown runtime heap replaces its buffer.
    writer.write(mat.data, value);
  }
  if (!writer.complete) throw new Error("fewer pixels came than the photo has");
}

async function readKept(cv: CV, kept: KeptPixels): Promise<Mat> {
  const stream = await keptBytes(kept.pixels);
  const mat = new cv.Mat(kept.height, kept.width, cv.CV_8UC4);
  try {
    await readInto(mat, stream, new RgbToRgba(kept.width * kept.height * 4));
    return mat;
  } catch (error) {
    release(mat);
    throw error;
  }
}

// A new RGBA Mat of the kept pixels; they are fetched here and cannot be fetched again.
export async function matFromKeptPixels(
  cv: CV,
  kept: KeptPixels,
): Promise<Mat> {
  try {
    return await readKept(cv, kept);
  } catch (error) {
    const cause = error instanceof Error ? error.message : String(error);
    throw new Error(`Failed to read the photo's pixels: ${cause}`);
  }
}
