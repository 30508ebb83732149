import {
  afterAll,
  afterEach,
  beforeAll,
  beforeEach,
  describe,
  expect,
  it,
  vi,
} from "vitest";
import * as canvasImages from "../imaging/canvasImages";
import type { CV, Mat } from "../imaging/cv";
import * as imageLibrary from "../imaging/imageLibrary";
import * as workerBridge from "../imaging/imageWorkerBridge";
import { applyImageAdjustments } from "../imaging/imageOperations";
import { colourPart } from "../imaging/pixelMaps";
import { DEFAULT_AUTO_ENHANCE_OPTIONS } from "../imaging/toneEnhance";
import { enhanceImageInWorker } from "../imaging/workerProtocol";
import * as printPipeline from "../imaging/printPipeline";
import type { PrintEnhancement } from "../imaging/printPipeline";
import {
  makeImage,
  realRuntime,
  RUNTIME_LOAD_MS,
  valuesOf,
  type PixelFn,
} from "../imaging/testImages";
import {
  PRINT_PAGE,
  type WorkerReply,
  type WorkerRequest,
} from "../imaging/workerMessages";
import type { OperationState } from "../library/libraryPhoto";
import { tiffFile } from "../imaging/tiffFiles";
import { trackMats, type MatTracker } from "./matTracking";
import {
  fakeCanvases,
  type CanvasCall,
  type FakeCanvases,
} from "./pageCanvasFake";
import { replayOperationsForPrintProfessional } from "./printComposition";
import { DEFAULT_PRINT_SETTINGS, type PrintSettings } from "./printSettings";

// Decoding is the web view's: here a data URL names a picture made pixel by pixel.
const pictures = new Map<string, Mat>();
vi.mock(import("../imaging/canvasImages"), async (original) => ({
  ...(await original()),
  loadImageElement: vi.fn(async (url: string) => {
    if (!pictures.has(url)) throw new Event("error");
    return { src: url } as HTMLImageElement;
  }),
}));
vi.mock(import("../imaging/bandedDecode"), () => ({
  matFromImageInBands: vi.fn(async (element: HTMLImageElement) => {
    const copy = new (globalThis as { cv: CV }).cv.Mat();
    (pictures.get(element.src) as Mat).copyTo(copy);
    return copy;
  }),
}));
vi.mock(import("../imaging/printPipeline"), async (original) => ({
  ...(await original()),
  enhanceForPrint: vi.fn(),
}));
// The image worker, when it is on, runs the worker's own message handling in this thread behind
// a structured clone with transfer; its page is drawn on the same recorded canvases as the page
// thread's. When it is off, every request fails as a worker that is not ready. It fetches kept
// pixels and files as the real one does, and may fail once it has them.
const worker = vi.hoisted(() => ({ on: false, failsAfterDecode: false }));
vi.mock(import("../imaging/imageWorkerBridge"), async (original) => {
  const { createMessageHandler } = await import("../imaging/workerProtocol");
  const { deepCopy } = await import("../imaging/matCopies");
  const { isKeptPixels } = await import("../imaging/keptPixels");
  const { isKeptFile } = await import("../imaging/keptFile");
  const { decodeImageSource } = await import("../imaging/workerDecode");
  const decoded = async (source: unknown) => {
    if (isKeptPixels(source) || isKeptFile(source))
      return decodeImageSource(source);
    const photo = typeof source === "string" && pictures.get(source);
    if (!photo) throw new Error("Failed to load image");
    return deepCopy(photo);
  };
  const { drawPage, encodePage, newCanvas, pageContext } =
    await import("./printPage");
  const answer = (request: WorkerRequest) =>
    new Promise<WorkerReply>((post) =>
      createMessageHandler({
        loadRuntime: async () => (globalThis as { cv: CV }).cv,
        decode: async (source) => {
          const photo = await decoded(source);
          if (!worker.failsAfterDecode) return photo;
          photo.delete();
          throw new Error("the worker ran out of memory");
        },
        encodePng: async () => "",
        encodeJpeg: async () => "",
        composePage: async (cv, photo, layout, enlargement) => {
          const canvas = newCanvas(layout.page.width, layout.page.height);
          const context = pageContext(canvas);
          if (!context) throw new Error("Cannot get offscreen canvas context");
          drawPage(cv, context, photo, layout, newCanvas, enlargement);
          return encodePage(canvas, layout.page);
        },
        // Posted here, a page is named by its own data URL.
        postPage: async (page) => ({ posted: page }),
        post,
      })(request),
    );
  return {
    ...(await original()),
    initImageWorker: vi.fn(async () => undefined),
    postWorkerRequest: vi.fn(async (type, data, transfer = []) => {
      if (!worker.on) throw new Error("Web Worker not ready");
      const request = structuredClone({ type, data, id: "w" }, { transfer });
      const reply = structuredClone(await answer(request));
      if (reply.type === "error") throw new Error(reply.error);
      return reply.data;
    }),
  };
});
vi.mock(import("../imaging/imageLibrary"), async (original) => {
  const real = await original();
  return {
    ...real,
    ensureImageLibraryLoaded: vi.fn(real.ensureImageLibraryLoaded),
  };
});

const PHOTO = "data:image/jpeg;base64,SOURCE";
const SOURCE = { photo: PHOTO, again: async () => PHOTO };
const coordinates: PixelFn = (x, y) => [x * 10, y * 20, 90, 255];
const enhancedColours: PixelFn = (x, y) => [250 - x * 10, 5, y * 20, 255];

let runtime: CV;
let mats: MatTracker;
let canvases: FakeCanvases;
const enhance = vi.mocked(printPipeline.enhanceForPrint);

beforeAll(async () => {
  runtime = await realRuntime();
}, RUNTIME_LOAD_MS);
afterAll(() => pictures.forEach((mat) => mat.delete()));

function picture(url: string, width: number, height: number, pixel: PixelFn) {
  pictures.get(url)?.delete();
  pictures.set(url, makeImage(runtime, width, height, 4, pixel));
}

// The print enhancement stands in with a picture of its own, of the photo's size.
function enhancedPicture(cv: CV, image: Mat): PrintEnhancement {
  const rgba = makeImage(cv, image.cols, image.rows, 4, enhancedColours);
  try {
    return { rgb: colourPart(cv, rgba) } as PrintEnhancement;
  } finally {
    rgba.delete();
  }
}

beforeEach(() => {
  vi.clearAllMocks();
  mats = trackMats(runtime);
  canvases = fakeCanvases();
  picture(PHOTO, 10, 6, coordinates);
  enhance.mockImplementation(enhancedPicture);
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
  vi.spyOn(console, "error").mockImplementation(() => undefined);
});
afterEach(() => {
  // Whatever happened, the composition leaves no working image behind.
  expect(mats.othersAlive()).toBe(0);
  mats.uninstall();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

// One millimetre per pixel, so that sizes read the same in both units.
const MM_DPI = 25.4;
const small = (changes: Partial<PrintSettings> = {}): PrintSettings => ({
  ...DEFAULT_PRINT_SETTINGS,
  dpi: MM_DPI,
  paper_width_mm: 9,
  paper_height_mm: 8,
  photo_width_mm: 6,
  photo_height_mm: 6,
  ...changes,
});
const letter = (changes: Partial<PrintSettings> = {}): PrintSettings => ({
  ...DEFAULT_PRINT_SETTINGS,
  ...changes,
});

const edits = (changes: Partial<OperationState>): OperationState => ({
  adjustments: { brightness: 0, contrast: 0, saturation: 0 },
  rotation: 0,
  autoEnhance: false,
  ...changes,
});

function region(
  pixel: PixelFn,
  left: number,
  top: number,
  w: number,
  h: number,
) {
  const values: number[] = [];
  for (let y = top; y < top + h; y++)
    for (let x = left; x < left + w; x++) values.push(...pixel(x, y));
  return values;
}

const pageCalls = () => [...canvases.calls.values()][0];
const drawn = (calls: CanvasCall[]) =>
  calls.find((call) => call.op === "drawImage") as Extract<
    CanvasCall,
    { op: "drawImage" }
  >;
// The pixels of the photo that was drawn on the page.
function photoOnPage() {
  const { source } = drawn(pageCalls());
  const calls = canvases.calls.get(source) as CanvasCall[];
  const put = calls[0] as Extract<CanvasCall, { op: "putImageData" }>;
  return { ...put, pixels: Array.from(put.pixels) };
}
const fills = (calls: CanvasCall[]) =>
  calls.flatMap((call) =>
    call.op === "fillRect" ? [[call.style, ...call.rect]] : [],
  );
const TAG = "[ReplayOps]";
const PRINT_OPTIONS = {
  autoMode: false,
  printOptimize: true,
  targetDPI: 300,
  sharpen: true,
  denoise: true,
  preserveSkinTones: true,
  printBrightnessCompensation: 15,
};

const PAGE_FALLBACK =
  "Web Worker page composition failed, composing on the page thread:";

describe.each([
  ["by the image worker", true],
  ["on the page thread", false],
])("the page composed %s", (_route, inWorker) => {
  beforeEach(() => {
    worker.on = inWorker;
  });
  afterEach(() => {
    worker.on = false;
  });
  // The worker posts its page to the application itself; the page thread's goes as it is.
  const handedOver = (page: string) => (inWorker ? { posted: page } : page);

  it("asks the worker for the page with its order, and falls back only when it fails", async () => {
    const page = await replayOperationsForPrintProfessional(
      SOURCE,
      undefined,
      small(),
      null,
    );
    const [[type, data, transfer]] = vi.mocked(workerBridge.postWorkerRequest)
      .mock.calls;
    expect(type).toBe(PRINT_PAGE);
    expect(data.order).toEqual({
      crops: [],
      finish: {
        autoEnhance: false,
        adjustments: null,
        enhancement: { ...PRINT_OPTIONS, targetDPI: MM_DPI },
      },
      fit: { width: 6, height: 6, offsetX: 0, offsetY: 0, rowsPerColumn: 1 },
      layout: { page: { width: 9, height: 8 }, marks: null },
    });
    // The worker decodes the photo's file itself: nothing but the file's text goes over.
    expect(data.source).toBe(PHOTO);
    expect(data.posted).toBe(true);
    expect(Object.keys(data)).toEqual(["source", "order", "posted"]);
    expect(transfer ?? []).toEqual([]);
    const fellBack = vi
      .mocked(console.warn)
      .mock.calls.some(([text]) => text === PAGE_FALLBACK);
    expect(fellBack).toBe(!inWorker);
    expect(page).toEqual(handedOver("data:image/jpeg;base64,9x8"));
  });

  it("centres the fitted photo on a white page of the paper's size and encodes it as JPEG", async () => {
    picture(PHOTO, 20, 30, () => [40, 80, 120, 255]);
    // A 4 × 6 inch photo on Letter at 300 dpi.
    const page = await replayOperationsForPrintProfessional(
      SOURCE,
      undefined,
      letter({ photo_width_mm: 101.6, photo_height_mm: 152.4 }),
      null,
    );
    const calls = pageCalls();
    expect(calls[0]).toEqual({
      op: "fillRect",
      style: "#ffffff",
      rect: [0, 0, 2550, 3300],
    });
    // The photo is enlarged as it is drawn: the whole of it over the target.
    expect(drawn(calls)).toMatchObject({
      size: [1200, 1800],
      x: 675,
      y: 750,
      from: [0, 0, 20, 30],
    });
    expect(calls).toHaveLength(2);
    expect(canvases.encodings.at(-1)).toMatchObject({
      type: "image/jpeg",
      quality: 0.95,
    });
    expect(page).toEqual(handedOver("data:image/jpeg;base64,2550x3300"));
  });

  it("enhances only the part the canvas's window shows and places it on a half pixel", async () => {
    let enhancedInput: number[] = [];
    enhance.mockImplementation((cv, image) => {
      enhancedInput = valuesOf(image);
      return enhancedPicture(cv, image);
    });
    const viewport = {
      innerX_mm: 0,
      innerY_mm: 0,
      innerWidth_mm: 6,
      innerHeight_mm: 6,
      offsetX_mm: 1,
    };
    await replayOperationsForPrintProfessional(
      SOURCE,
      edits({}),
      small(),
      null,
      viewport,
    );
    expect(enhancedInput).toEqual(region(coordinates, 1, 0, 6, 6));
    expect(drawn(pageCalls())).toMatchObject({ size: [6, 6], x: 1.5, y: 1 });
    expect(photoOnPage().pixels).toEqual(region(enhancedColours, 0, 0, 6, 6));
  });

  it("enhances the photo as replayed: cut, turned and adjusted", async () => {
    let enhancedInput: number[] = [];
    enhance.mockImplementation((_cv, image) => {
      enhancedInput = valuesOf(image);
      throw new Error("no enhancement");
    });
    picture(PHOTO, 12, 6, coordinates);
    const cropRect = {
      x: 0.25,
      y: 0,
      width: 0.5,
      height: 1,
      rotate: 360,
      rotated: false,
    };
    const adjustments = { brightness: 20, contrast: 0, saturation: 0 };
    await replayOperationsForPrintProfessional(
      SOURCE,
      edits({ cropRect, adjustments }),
      small(),
      null,
    );
    const lifted: PixelFn = (x, y) =>
      coordinates(x, y).map((v, c) => (c < 3 ? Math.min(255, v + 51) : v));
    expect(enhancedInput).toEqual(region(lifted, 3, 0, 6, 6));
    expect(photoOnPage().pixels).toEqual(region(lifted, 3, 0, 6, 6));
  });

  it("prints the screen's Auto Enhance, with the adjustments applied after it", async () => {
    enhance.mockImplementation(() => {
      throw new Error("no print enhancement");
    });
    picture(PHOTO, 6, 6, coordinates);
    const adjustments = { brightness: 20, contrast: 10, saturation: -30 };
    await replayOperationsForPrintProfessional(
      SOURCE,
      edits({ autoEnhance: true, adjustments }),
      small(),
      null,
    );
    const enhanced = enhanceImageInWorker(
      runtime,
      pictures.get(PHOTO) as Mat,
      DEFAULT_AUTO_ENHANCE_OPTIONS,
    );
    const onScreen = applyImageAdjustments(enhanced, adjustments);
    const printed = photoOnPage().pixels.filter((_, i) => i % 4 !== 3);
    expect(printed).toEqual(valuesOf(onScreen));
    expect(printed).not.toEqual(
      region(coordinates, 0, 0, 6, 6).filter((_, i) => i % 4 !== 3),
    );
    enhanced.delete();
    onScreen.delete();
  });

  it.each([
    [
      "printer resolution first",
      small({
        printer_dpi_x: 600,
        printer_dpi_y: 300,
        print_brightness_compensation: 30,
      }),
      edits({ autoEnhance: true }),
      { targetDPI: 600, printBrightnessCompensation: 30, autoMode: true },
    ],
    [
      "the settings' dpi",
      small({ dpi: 200 }),
      undefined,
      { targetDPI: 200, autoMode: false },
    ],
    [
      "300 without either, compensation 15 when absent",
      {
        ...small({ dpi: 0 }),
        print_brightness_compensation: undefined,
      } as unknown as PrintSettings,
      edits({}),
      { targetDPI: 300, printBrightnessCompensation: 15 },
    ],
  ])(
    "asks for the print enhancement with %s",
    async (_name, settings, state, expected) => {
      picture(PHOTO, 2, 3, coordinates);
      await replayOperationsForPrintProfessional(SOURCE, state, settings, null);
      expect(enhance.mock.calls[0][2]).toEqual({
        ...PRINT_OPTIONS,
        ...expected,
      });
    },
  );

  it("draws red marks at the corners of the frame around a matted photo, over the photo", async () => {
    picture(PHOTO, 3, 4, coordinates);
    // An 8 × 10 inch frame with a 1-inch mat on Letter at 30 dpi: the frame is 240 × 300
    // pixels at (7.5, 15) on a page of 255 × 330.
    await replayOperationsForPrintProfessional(
      SOURCE,
      undefined,
      letter({ dpi: 30, photo_width_mm: 152.4, photo_height_mm: 203.2 }),
      { width_mm: 203.2, height_mm: 254 },
    );
    const calls = pageCalls();
    expect(calls[1].op).toBe("drawImage");
    const marks = fills(calls).slice(1);
    expect(marks).toHaveLength(8);
    expect(marks[0]).toEqual(["#ff0000", 3.5, 11, 4, 19]);
    expect(marks.every(([style]) => style === "#ff0000")).toBe(true);
  });

  it("draws no marks when the photo is the whole frame", async () => {
    picture(PHOTO, 3, 4, coordinates);
    await replayOperationsForPrintProfessional(
      SOURCE,
      undefined,
      letter({ dpi: 30, photo_width_mm: 203.2, photo_height_mm: 254 }),
      { width_mm: 203.2, height_mm: 254 },
    );
    expect(fills(pageCalls())).toEqual([["#ffffff", 0, 0, 255, 330]]);
  });

  it("hands over an empty page for a paper side of 0", async () => {
    const page = await replayOperationsForPrintProfessional(
      SOURCE,
      undefined,
      small({ paper_width_mm: 0 }),
      null,
    );
    expect(page).toEqual(handedOver("data:,"));
    expect(console.error).not.toHaveBeenCalled();
  });
});

describe("when the page cannot be composed", () => {
  it("rejects with the runtime's load failure", async () => {
    const failure = new Error("Image Library loading timeout");
    vi.mocked(imageLibrary.ensureImageLibraryLoaded).mockRejectedValueOnce(
      failure,
    );
    await expect(
      replayOperationsForPrintProfessional(SOURCE, undefined, small(), null),
    ).rejects.toBe(failure);
    expect(canvasImages.loadImageElement).not.toHaveBeenCalled();
  });

  it("rejects when the runtime is not usable, without touching the photo", async () => {
    vi.stubGlobal("cv", {});
    await expect(
      replayOperationsForPrintProfessional(SOURCE, undefined, small(), null),
    ).rejects.toThrow("Image Library is not ready");
    expect(canvasImages.loadImageElement).not.toHaveBeenCalled();
  });

  // Whether the worker or the page thread makes it, a page that cannot be made is never
  // replaced by the original file or by the photo alone.
  describe.each([
    ["by the image worker", true],
    ["on the page thread", false],
  ])("%s", (_route, inWorker) => {
    beforeEach(() => {
      worker.on = inWorker;
    });
    afterEach(() => {
      worker.on = false;
    });

    it.each([
      [
        "the original does not decode",
        () => pictures.delete(PHOTO),
        small(),
        "Failed to load image",
      ],
      [
        "an image step fails",
        () => undefined,
        small({
          paper_width_mm: 0,
          photo_width_mm: 0,
          paper_height_mm: 0,
          photo_height_mm: 0,
        }),
        expect.any(String),
      ],
      [
        "the page lies beyond the canvas area limit",
        () => (canvases.encode = () => "data:,"),
        small(),
        "Canvas is too large to encode",
      ],
      [
        "the page has no 2D context",
        () => (canvases.withoutContext = (canvas) => canvas.width === 9),
        small(),
        "Failed to get canvas context",
      ],
    ])(
      "rejects with the reason when %s",
      async (_name, arrange, settings, message) => {
        arrange();
        await expect(
          replayOperationsForPrintProfessional(
            SOURCE,
            edits({}),
            settings,
            null,
          ),
        ).rejects.toThrow(expect.objectContaining({ message }));
        expect(console.error).toHaveBeenCalledWith(
          TAG,
          "replayOperationsForPrintProfessional failed:",
          expect.objectContaining({ message }),
        );
      },
    );
  });

  it("composes the page from the unenhanced photo when the print enhancement fails", async () => {
    const failure = new Error("out of memory");
    enhance.mockImplementation(() => {
      throw failure;
    });
    const page = await replayOperationsForPrintProfessional(
      SOURCE,
      undefined,
      small(),
      null,
    );
    expect(console.warn).toHaveBeenCalledWith(
      TAG,
      "Professional enhancement failed, continuing with manual adjustments:",
      failure,
    );
    expect(photoOnPage().pixels).toEqual(region(coordinates, 2, 0, 6, 6));
    expect(page).toBe("data:image/jpeg;base64,9x8");
  });
});

describe("a page of what the back end kept of the photo", () => {
  const rgba = region(coordinates, 0, 0, 10, 6);
  // The photo's pixels as the back end keeps them, or its file (a TIFF) as it stands.
  const roads = [
    [
      "pixels",
      (pixels: string) => ({ pixels, width: 10, height: 6, channels: 3 }),
      Uint8Array.from(rgba.filter((_, i) => i % 4 !== 3)),
    ],
    [
      "file",
      (file: string) => ({ file, type: "image/tiff" }),
      new Uint8Array(
        tiffFile([
          { width: 10, height: 6, bits: 8, channels: 4, samples: rgba },
        ]),
      ),
    ],
  ] as const;
  // The scheme serves each name's bytes once, as the back end does.
  function serveKeptOnce(bytes: Uint8Array) {
    const fetched: string[] = [];
    vi.stubGlobal(
      "fetch",
      vi.fn(async (path: string) => {
        const first = !fetched.includes(path);
        fetched.push(path);
        return first
          ? new Response(bytes.slice())
          : new Response(null, { status: 404 });
      }),
    );
    return fetched;
  }

  beforeEach(() => {
    worker.on = true;
    worker.failsAfterDecode = true;
    enhance.mockImplementation(() => {
      throw new Error("out of memory");
    });
  });
  afterEach(() => {
    worker.on = false;
    worker.failsAfterDecode = false;
  });

  it.each(roads)(
    "of its %s is made on the page thread from the photo read again when the worker fails after taking them",
    async (_, kept, bytes) => {
      const fetched = serveKeptOnce(bytes);
      const again = vi.fn(async () => kept("kept-2"));
      const page = await replayOperationsForPrintProfessional(
        { photo: kept("kept-1"), again },
        undefined,
        small(),
        null,
      );
      expect(fetched).toEqual(["/kept-bytes/kept-1", "/kept-bytes/kept-2"]);
      expect(again).toHaveBeenCalledTimes(1);
      expect(console.warn).toHaveBeenCalledWith(
        PAGE_FALLBACK,
        expect.anything(),
      );
      expect(photoOnPage().pixels).toEqual(region(coordinates, 2, 0, 6, 6));
      expect(page).toBe("data:image/jpeg;base64,9x8");
    },
  );

  it.each(roads)(
    "of its %s fails the print with the reason the photo cannot be read again",
    async (_, kept, bytes) => {
      serveKeptOnce(bytes);
      const cause = "Failed to read photo /photos/a.jpg: gone";
      await expect(
        replayOperationsForPrintProfessional(
          {
            photo: kept("kept-1"),
            again: () => Promise.reject(new Error(cause)),
          },
          undefined,
          small(),
          null,
        ),
      ).rejects.toThrow(cause);
    },
  );
});
