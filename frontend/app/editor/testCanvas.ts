// Test support: jsdom has no 2D canvas, so canvases get a context that records what is drawn
// and in what order, and answer a fixed data URL.
import { vi } from "vitest";

export type DrawCall = [string, ...unknown[]];

export interface RecordedCanvas {
  calls: DrawCall[];
  encodings: {
    type: string;
    quality: unknown;
    width: number;
    height: number;
  }[];
}

const METHODS = [
  "scale",
  "fillRect",
  "translate",
  "rotate",
  "drawImage",
  "clearRect",
];
const PROPERTIES = ["fillStyle", "imageSmoothingQuality"];

function recordingContext(calls: DrawCall[]) {
  const context: Record<string, unknown> = {};
  for (const name of METHODS)
    context[name] = (...args: unknown[]) => calls.push([name, ...args]);
  for (const name of PROPERTIES) {
    Object.defineProperty(context, name, {
      set: (value) => calls.push([name, value]),
    });
  }
  return context;
}

export function recordCanvas(
  url = "data:image/jpeg;base64,CROP",
): RecordedCanvas {
  const record: RecordedCanvas = { calls: [], encodings: [] };
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(
    () => recordingContext(record.calls) as never,
  );
  vi.spyOn(HTMLCanvasElement.prototype, "toDataURL").mockImplementation(
    function (this: HTMLCanvasElement, type?: string, quality?: unknown) {
      record.encodings.push({
        type: type ?? "",
        quality,
        width: this.width,
        height: this.height,
      });
      return url;
    },
  );
  return record;
}

// An image element that reports the given picture and layout sizes.
export function sizedImage(
  image: HTMLImageElement,
  naturalWidth: number,
  naturalHeight: number,
  width: number,
  height: number,
): HTMLImageElement {
  const sizes = { naturalWidth, naturalHeight, width, height };
  for (const [name, value] of Object.entries(sizes)) {
    Object.defineProperty(image, name, {
      configurable: true,
      get: () => value,
    });
  }
  return image;
}
