// Test support: a stand-in for the web view's 2D canvas that records what is drawn, so that
// tests can read the page's layout and the pixels put on each canvas. Install inside a jsdom
// test; undone by vi.restoreAllMocks and vi.unstubAllGlobals.
import { vi } from "vitest";

export type CanvasCall =
  | { op: "fillRect"; style: string; rect: number[] }
  | {
      op: "drawImage";
      source: HTMLCanvasElement;
      // The size drawn on the page, and the part of the source drawn when it was scaled.
      size: number[];
      x: number;
      y: number;
      from?: number[];
    }
  | {
      op: "putImageData";
      pixels: Uint8ClampedArray;
      width: number;
      height: number;
    };

export interface FakeCanvases {
  // Every canvas that asked for a context, in order, with what was drawn on it.
  calls: Map<HTMLCanvasElement, CanvasCall[]>;
  encodings: { canvas: HTMLCanvasElement; type: string; quality: unknown }[];
  // Canvases for which getContext answers null.
  withoutContext: (canvas: HTMLCanvasElement) => boolean;
  // What toDataURL answers; by default the canvas's size after the prefix.
  encode: (canvas: HTMLCanvasElement) => string;
}

class RecordedImageData {
  data: Uint8ClampedArray;
  constructor(
    data: Uint8ClampedArray,
    public width: number,
    public height: number,
  ) {
    // A copy: the pixels may be a view into the image runtime's memory.
    this.data = new Uint8ClampedArray(data);
  }
}

function recordingContext(calls: CanvasCall[]) {
  return {
    fillStyle: "",
    imageSmoothingEnabled: true,
    imageSmoothingQuality: "low",
    // The whole page is drawn as the band of all its rows, at the page's top: nothing moves.
    setTransform() {},
    fillRect(...rect: number[]) {
      calls.push({ op: "fillRect", style: this.fillStyle, rect });
    },
    drawImage(source: HTMLCanvasElement, ...place: number[]) {
      if (place.length === 2) {
        const [x, y] = place;
        calls.push({
          op: "drawImage",
          source,
          size: [source.width, source.height],
          x,
          y,
        });
        return;
      }
      const [sx, sy, sw, sh, x, y, width, height] = place;
      const from = [sx, sy, sw, sh];
      calls.push({
        op: "drawImage",
        source,
        size: [width, height],
        x,
        y,
        from,
      });
    },
    putImageData(image: RecordedImageData) {
      const { data, width, height } = image;
      calls.push({
        op: "putImageData",
        pixels: data,
        width,
        height,
      });
    },
  };
}

export const sizeUrl = (canvas: HTMLCanvasElement) =>
  canvas.width * canvas.height === 0
    ? "data:,"
    : `data:image/jpeg;base64,${canvas.width}x${canvas.height}`;

export function fakeCanvases(): FakeCanvases {
  const fake: FakeCanvases = {
    calls: new Map(),
    encodings: [],
    withoutContext: () => false,
    encode: sizeUrl,
  };
  const contexts = new Map<HTMLCanvasElement, unknown>();
  vi.stubGlobal("ImageData", RecordedImageData);
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(
    function (this: HTMLCanvasElement) {
      if (fake.withoutContext(this)) return null;
      if (!contexts.has(this)) {
        const calls: CanvasCall[] = [];
        fake.calls.set(this, calls);
        contexts.set(this, recordingContext(calls));
      }
      return contexts.get(this) as never;
    },
  );
  vi.spyOn(HTMLCanvasElement.prototype, "toDataURL").mockImplementation(
    function (this: HTMLCanvasElement, type?: string, quality?: unknown) {
      fake.encodings.push({ canvas: this, type: type ?? "", quality });
      return fake.encode(this);
    },
  );
  return fake;
}
