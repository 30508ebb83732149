import {
  afterEach,
  beforeAll,
  beforeEach,
  describe,
  expect,
  it,
  vi,
} from "vitest";
import { matFromImage, matToDataURL } from "./canvasImages";
import type { CV, Mat } from "./cv";
import {
  captureCanvas,
  makeImage,
  realRuntime,
  valuesOf,
  RUNTIME_LOAD_MS,
} from "./testImages";

let cv: CV;
beforeAll(async () => {
  cv = await realRuntime();
}, RUNTIME_LOAD_MS);

const WIDTH = 3;
const HEIGHT = 2;
const PIXELS = Array.from(
  { length: WIDTH * HEIGHT * 4 },
  (_, i) => (i * 37) % 256,
);

// A canvas context that draws nothing and reads back PIXELS, or fails to read.
function fakeContext(readable: boolean) {
  return {
    drawImage: vi.fn(),
    getImageData: vi.fn((_x: number, _y: number, w: number, h: number) => {
      if (!readable) throw new Error("pixels unavailable");
      return { data: Uint8ClampedArray.from(PIXELS), width: w, height: h };
    }),
  };
}

const image = {
  naturalWidth: WIDTH,
  naturalHeight: HEIGHT,
} as HTMLImageElement;
const made: Mat[] = [];

beforeEach(() => {
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
  vi.spyOn(console, "error").mockImplementation(() => undefined);
});
afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
  made.splice(0).forEach((mat) => mat.delete());
});

describe("matFromImage", () => {
  it("reads the drawn picture through the runtime", () => {
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(
      fakeContext(true) as never,
    );
    const mat = matFromImage(image);
    made.push(mat);
    expect([mat.cols, mat.rows, mat.channels()]).toEqual([WIDTH, HEIGHT, 4]);
    expect(valuesOf(mat)).toEqual(PIXELS);
  });

  it("falls back to the canvas's pixel data when the runtime's read fails", () => {
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(
      fakeContext(true) as never,
    );
    vi.spyOn(cv, "imread").mockImplementation(() => {
      throw new Error("read failed");
    });
    const mat = matFromImage(image);
    made.push(mat);
    expect(valuesOf(mat)).toEqual(PIXELS);
    expect(console.warn).toHaveBeenCalledWith(
      "cv.imread from image canvas failed, trying alternative method:",
      expect.any(Error),
    );
  });

  it("throws rather than hand out an unfilled Mat when both reads fail", () => {
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(
      fakeContext(false) as never,
    );
    expect(() => matFromImage(image)).toThrow(
      "Failed to create Mat from image",
    );
    expect(console.error).toHaveBeenCalledWith(
      "Alternative Mat creation from image failed:",
      expect.any(Error),
    );
  });

  it("throws without a 2D context", () => {
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(null);
    expect(() => matFromImage(image)).toThrow("Cannot get canvas context");
  });
});

describe("matToDataURL", () => {
  it("encodes with the type and quality asked for", () => {
    const capture = captureCanvas("data:image/png;base64,QQ==");
    const mat = makeImage(cv, 2, 1, 3, (x) => [x, 2, 3]);
    made.push(mat);
    expect(matToDataURL(mat, "image/png", 0.92)).toBe(
      "data:image/png;base64,QQ==",
    );
    expect([
      capture.type,
      capture.quality,
      capture.width,
      capture.height,
    ]).toEqual(["image/png", 0.92, 2, 1]);
    expect(Array.from(capture.pixels ?? [])).toEqual([
      0, 2, 3, 255, 1, 2, 3, 255,
    ]);
  });

  it("refuses a deleted Mat", () => {
    const mat = makeImage(cv, 1, 1, 4, () => [1, 2, 3, 4]);
    mat.delete();
    expect(() => matToDataURL(mat)).toThrow("Mat object is invalid or deleted");
  });

  it("fails instead of answering an empty URL for a canvas that is too large", () => {
    captureCanvas("data:,");
    const mat = makeImage(cv, 1, 1, 4, () => [1, 2, 3, 4]);
    made.push(mat);
    expect(() => matToDataURL(mat)).toThrow(
      "Failed to convert Mat to DataURL: Canvas is too large to encode",
    );
  });
});

// A canvas's pixels stay with it until the page collects its garbage, which an idle page puts
// off: every canvas made for a read or an encoding gives them up as soon as it is done.
describe("the canvases of reads and encodings", () => {
  const canvasesMade = () => {
    const canvases: HTMLCanvasElement[] = [];
    const create = document.createElement.bind(document);
    vi.spyOn(document, "createElement").mockImplementation(
      (name: string, options?: ElementCreationOptions) => {
        const element = create(name, options);
        if (element instanceof HTMLCanvasElement) canvases.push(element);
        return element;
      },
    );
    return canvases;
  };
  const sizes = (canvases: HTMLCanvasElement[]) =>
    canvases.map((canvas) => [canvas.width, canvas.height]);

  it.each([
    ["a read", true],
    ["a failed read", false],
  ])("are let go after %s", (_case, readable) => {
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(
      fakeContext(readable) as never,
    );
    const canvases = canvasesMade();
    try {
      made.push(matFromImage(image));
    } catch {
      // The failure itself is the other cases'.
    }
    expect(sizes(canvases)).toEqual([[0, 0]]);
  });

  it.each([
    ["an encoding", "data:image/png;base64,QQ=="],
    ["an encoding too large to make", "data:,"],
  ])("are let go after %s", (_case, url) => {
    captureCanvas(url);
    const canvases = canvasesMade();
    const mat = makeImage(cv, 2, 1, 4, () => [1, 2, 3, 4]);
    made.push(mat);
    try {
      matToDataURL(mat);
    } catch {
      // The failure itself is the other cases'.
    }
    expect(sizes(canvases)).toEqual([[0, 0]]);
  });
});
