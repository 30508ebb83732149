// @vitest-environment node
// The worker's print operations, on the real runtime, with the encoder recording what it got.
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import type { Enlargement } from "../print/fitToTarget";
import { photoOfOrder, type PageOrder } from "../print/pageOrder";
import { release, type CV, type Mat } from "./cv";
import {
  enhanceColourInBands,
  windowPixels,
  type BandFinisher,
} from "./finishBands";
import { deepCopy } from "./matCopies";
import {
  matFromPixelImage,
  pixelImageOf,
  type PixelImage,
} from "./pixelImages";
import {
  measureForPrint,
  measureInBands,
  type BandTallier,
} from "./analysisBands";
import { isBandTally } from "./analysisTally";
import { enhanceForPrint, type SharedSteps } from "./printPipeline";
import {
  PRINT_ANALYSIS_BAND,
  PRINT_BAND,
  PRINT_PAGE,
  type WorkerReply,
} from "./workerMessages";
import { createMessageHandler, type WorkerServices } from "./workerProtocol";
import {
  makeImage,
  printOptions,
  realRuntime,
  seededRandom,
  RUNTIME_LOAD_MS,
  type PixelFn,
} from "./testImages";

let cv: CV;
beforeAll(async () => {
  cv = await realRuntime();
}, RUNTIME_LOAD_MS);
afterEach(() => vi.restoreAllMocks());

const OPTIONS = printOptions(300);
const PAGE_URL = "data:image/jpeg;base64,UEFHRQ==";

function noisy(alpha: (x: number) => number): PixelFn {
  const random = seededRandom(7);
  return (x) => {
    const n = Math.floor(random() * 60);
    return [60 + n, 90 + n, 120 - n, alpha(x)];
  };
}

type JpegEncoder = (cv: CV, picture: Mat, quality: number) => Promise<string>;

type PageComposer = WorkerServices["composePage"];
type PagePoster = WorkerServices["postPage"];

function worker(
  encodeJpeg: JpegEncoder = vi.fn(async () => "data:image/jpeg;base64,SlBH"),
  composePage: PageComposer = vi.fn(async () => PAGE_URL),
  shared?: SharedSteps,
  postPage: PagePoster = async (page) => ({ posted: `posted ${page}` }),
) {
  const replies: WorkerReply[] = [];
  const decode = vi.fn();
  const handle = createMessageHandler({
    loadRuntime: async () => cv,
    decode,
    encodePng: async () => "",
    encodeJpeg,
    composePage,
    postPage,
    shared,
    post: (reply) => replies.push(reply),
  });
  return { handle, replies, decode, encodeJpeg };
}

// A band worker's own message handling, reached as the print worker reaches it: the window's
// bytes are transferred over and the answer transferred back.
function bandWorkerHandle() {
  const replies: WorkerReply[] = [];
  const handle = createMessageHandler({
    loadRuntime: async () => cv,
    decode: vi.fn(),
    encodePng: async () => "",
    encodeJpeg: async () => "",
    composePage: async () => "",
    postPage: async () => ({ posted: "" }),
    post: (reply, transfer) =>
      replies.push(structuredClone(reply, { transfer })),
  });
  return async (
    type: string,
    data: { image: PixelImage; [key: string]: unknown },
  ) => {
    const transfer = data.image.pieces;
    await handle({ type, data: structuredClone(data, { transfer }), id: "b" });
    const reply = replies.pop();
    if (reply?.type !== "success") throw new Error(reply?.error);
    return reply.data;
  };
}

function bandWorker(): BandFinisher {
  const send = bandWorkerHandle();
  return async (rgb, band, plan, dpi) => {
    const image = windowPixels(rgb, band);
    return matFromPixelImage(
      cv,
      await send(PRINT_BAND, { image, band, plan, dpi }),
    );
  };
}

function analysisBandWorker(): BandTallier {
  const send = bandWorkerHandle();
  return async (photo, band) => {
    const image = windowPixels(photo, band);
    const reply = await send(PRINT_ANALYSIS_BAND, {
      image,
      band,
      photoRows: photo.rows,
    });
    if (!isBandTally(reply)) throw new Error("No tally");
    return reply;
  };
}

async function request(type: string, mat: Mat, extra = {}) {
  return { type, data: { image: await pixelImageOf(mat), ...extra }, id: "p" };
}

describe("print operations in the worker", () => {
  it("answers an analysis with the page thread's measurements of the same pixels", async () => {
    const mat = makeImage(
      cv,
      30,
      20,
      4,
      noisy(() => 255),
    );
    const w = worker();
    await w.handle(await request("analyzeForPrint", mat));
    expect(w.replies).toEqual([
      { type: "success", data: measureForPrint(cv, mat), id: "p" },
    ]);
    expect(w.decode).not.toHaveBeenCalled();
    mat.delete();
  });

  it("encodes the enhanced colours with the source's alpha as JPEG 0.95 and answers with analysis and settings", async () => {
    const mat = makeImage(
      cv,
      16,
      12,
      4,
      noisy((x) => (x < 8 ? 255 : 90)),
    );
    const pictures: { channels: number; bytes: number[]; mat: Mat }[] = [];
    const encodeJpeg = vi.fn(async (_cv: CV, picture: Mat) => {
      pictures.push({
        channels: picture.channels(),
        bytes: Array.from(picture.data),
        mat: picture,
      });
      return "data:image/jpeg;base64,SlBH";
    });
    const w = worker(encodeJpeg);
    await w.handle(await request("enhanceForPrint", mat, { options: OPTIONS }));
    const expected = enhanceForPrint(cv, mat, OPTIONS);
    const reply = w.replies[0] as { type: string; data: object };
    expect(reply.type).toBe("success");
    expect(Object.keys(reply.data)).toEqual([
      "dataUrl",
      "analysis",
      "appliedSettings",
    ]);
    expect(reply.data).toEqual({
      dataUrl: "data:image/jpeg;base64,SlBH",
      analysis: expected.analysis,
      appliedSettings: {
        brightness: expected.plan.brightness,
        contrast: 0,
        saturation: 0,
        sharpening: expected.plan.sharpening,
        denoising: expected.plan.denoising,
      },
    });
    expect(encodeJpeg).toHaveBeenCalledWith(cv, expect.anything(), 0.95);
    const [picture] = pictures;
    expect(picture.channels).toBe(4);
    const colour = picture.bytes.filter((_, i) => i % 4 !== 3);
    const alpha = picture.bytes.filter((_, i) => i % 4 === 3);
    expect(colour).toEqual(Array.from(expected.rgb.data));
    expect(alpha).toEqual(Array.from(mat.data).filter((_, i) => i % 4 === 3));
    expect(picture.mat.isDeleted()).toBe(true);
    expected.rgb.delete();
    mat.delete();
  });

  it.each([
    ["no image", { options: OPTIONS }, "Invalid pixel image"],
    [
      "a short buffer",
      {
        image: {
          pieces: [new ArrayBuffer(3)],
          width: 2,
          height: 2,
          channels: 4,
        },
      },
      "Invalid pixel image",
    ],
  ])("answers a request with %s with an error", async (_name, data, text) => {
    const w = worker();
    await w.handle({ type: "enhanceForPrint", data, id: "q" });
    expect(w.replies).toEqual([{ type: "error", error: text, id: "q" }]);
    expect(w.decode).not.toHaveBeenCalled();
  });

  it("answers a failing measurement or encoding with its error and releases the picture", async () => {
    const mat = makeImage(
      cv,
      8,
      8,
      4,
      noisy(() => 255),
    );
    let encoded: Mat | null = null;
    const w = worker(
      vi.fn(async (_cv: CV, picture: Mat) => {
        encoded = picture;
        throw new Error("encoder failure");
      }),
    );
    await w.handle(await request("enhanceForPrint", mat, { options: OPTIONS }));
    vi.spyOn(cv, "meanStdDev").mockImplementation(() => {
      throw new Error("statistics failure");
    });
    await w.handle(await request("analyzeForPrint", mat));
    expect(w.replies).toEqual([
      { type: "error", error: "encoder failure", id: "p" },
      { type: "error", error: "statistics failure", id: "p" },
    ]);
    expect((encoded as Mat | null)?.isDeleted()).toBe(true);
    mat.delete();
  });
});

describe("the printed page in the worker", () => {
  const LAYOUT = {
    page: { width: 40, height: 30 },
    marks: { width: 36, height: 26 },
  };
  const photo = () =>
    makeImage(
      cv,
      24,
      18,
      4,
      noisy(() => 255),
    );

  // What the composer was given: the fitted photo's size and bytes, the layout and the
  // enlargement left to the drawing.
  function recordingComposer() {
    const given: unknown[] = [];
    const photos: Mat[] = [];
    const compose = vi.fn(
      async (
        _cv: CV,
        fitted: Mat,
        layout: unknown,
        enlargement: Enlargement | null,
      ) => {
        photos.push(fitted);
        given.push(composed(fitted, layout, enlargement));
        return PAGE_URL;
      },
    );
    return { compose, given, photos };
  }

  const composed = (
    fitted: Mat,
    layout: unknown,
    enlargement: Enlargement | null,
  ) => ({
    size: [fitted.cols, fitted.rows],
    bytes: Array.from(fitted.data),
    layout,
    enlargement,
  });

  it.each([
    ["shrunk and cut where the canvas moved it", 10, 10, 2, -1, [10, 10]],
    ["kept at its own size", 24, 18, 0, 0, [24, 18]],
    [
      "cut to its shown rows, to be enlarged as it is drawn",
      50,
      30,
      0,
      0,
      [24, 16],
    ],
  ])(
    "hands the composer the photo %s, as the page thread fits it",
    async (_name, width, height, offsetX, offsetY, size) => {
      const mat = photo();
      const composer = recordingComposer();
      const w = worker(undefined, composer.compose);
      const fit = { width, height, offsetX, offsetY };
      const order = { crops: [], fit, layout: LAYOUT };
      await w.handle(await request(PRINT_PAGE, mat, { order }));
      const onPage = await photoOfOrder(cv, deepCopy(mat), order);
      expect(w.replies).toEqual([{ type: "success", data: PAGE_URL, id: "p" }]);
      expect(composer.given).toEqual([
        composed(onPage.photo, LAYOUT, onPage.enlargement),
      ]);
      expect([onPage.photo.cols, onPage.photo.rows]).toEqual(size);
      const enlarged = width * height > size[0] * size[1];
      expect(onPage.enlargement?.width ?? width).toBe(width);
      expect(onPage.enlargement !== null).toBe(enlarged);
      expect(composer.photos[0].isDeleted()).toBe(true);
      release(onPage.photo, mat);
    },
  );

  const FIT = { width: 2, height: 2, offsetX: 0, offsetY: 0 };
  it.each([
    ["no order", undefined],
    [
      "a fractional size",
      {
        crops: [],
        fit: { width: 1.5, height: 2, offsetX: 0, offsetY: 0 },
        layout: LAYOUT,
      },
    ],
    ["no offsets", { crops: [], fit: { width: 2, height: 2 }, layout: LAYOUT }],
    [
      "a negative page side",
      {
        crops: [],
        fit: FIT,
        layout: { page: { width: -1, height: 2 }, marks: null },
      },
    ],
    [
      "marks without a size",
      {
        crops: [],
        fit: FIT,
        layout: { page: { width: 4, height: 4 }, marks: {} },
      },
    ],
    ["no crops", { fit: FIT, layout: LAYOUT }],
    [
      "a crop without a turn",
      {
        crops: [{ x: 0, y: 0, width: 1, height: 1, rotated: false }],
        fit: FIT,
        layout: LAYOUT,
      },
    ],
    [
      "a crop of no finite width",
      {
        crops: [
          { x: 0, y: 0, width: NaN, height: 1, rotate: 0, rotated: false },
        ],
        fit: FIT,
        layout: LAYOUT,
      },
    ],
  ])("answers an order with %s with an error", async (_name, order) => {
    const composer = recordingComposer();
    const w = worker(undefined, composer.compose);
    const mat = photo();
    await w.handle(await request(PRINT_PAGE, mat, { order }));
    expect(w.replies).toEqual([
      { type: "error", error: "Invalid page order", id: "p" },
    ]);
    expect(composer.compose).not.toHaveBeenCalled();
    mat.delete();
  });

  it("answers a failing composer with its error and deletes the fitted photo", async () => {
    const composer = recordingComposer();
    const compose = vi.fn(async (runtime: CV, fitted: Mat, layout: unknown) => {
      await composer.compose(runtime, fitted, layout, null);
      throw new Error("Canvas is too large to encode");
    });
    const w = worker(undefined, compose);
    const mat = photo();
    const order = {
      crops: [],
      fit: { width: 12, height: 9, offsetX: 0, offsetY: 0 },
      layout: LAYOUT,
    };
    await w.handle(await request(PRINT_PAGE, mat, { order }));
    expect(w.replies).toEqual([
      { type: "error", error: "Canvas is too large to encode", id: "p" },
    ]);
    expect(composer.photos[0].isDeleted()).toBe(true);
    mat.delete();
  });

  it("decodes a photo sent as its file, replays its crops and fits it as the page thread does", async () => {
    const mat = photo();
    const composer = recordingComposer();
    const w = worker(undefined, composer.compose);
    w.decode.mockImplementation(async () => deepCopy(mat));
    const order: PageOrder = {
      crops: [
        { x: 0.25, y: 0, width: 0.5, height: 1, rotate: 0, rotated: false },
        { x: 0, y: 0.1, width: 1, height: 0.8, rotate: 90, rotated: true },
      ],
      fit: { width: 7, height: 5, offsetX: 1, offsetY: 0 },
      layout: LAYOUT,
    };
    const source = "data:image/jpeg;base64,RklMRQ==";
    await w.handle({ type: PRINT_PAGE, data: { source, order }, id: "p" });
    const onPage = await photoOfOrder(cv, deepCopy(mat), order);
    expect(w.decode).toHaveBeenCalledWith(source);
    expect(w.replies).toEqual([{ type: "success", data: PAGE_URL, id: "p" }]);
    expect(composer.given).toEqual([
      composed(onPage.photo, LAYOUT, onPage.enlargement),
    ]);
    expect(composer.photos[0].isDeleted()).toBe(true);
    release(onPage.photo, mat);
  });

  it.each([
    ["hands the page back when not asked to post it", {}, PAGE_URL],
    [
      "posts the page when asked, and names it in the reply",
      { posted: true },
      { posted: `posted ${PAGE_URL}` },
    ],
  ])("%s", async (_case, extra, data) => {
    const w = worker();
    const fit = { width: 24, height: 18, offsetX: 0, offsetY: 0 };
    const order = { crops: [], fit, layout: LAYOUT };
    await w.handle(await request(PRINT_PAGE, photo(), { order, ...extra }));
    expect(w.replies).toEqual([{ type: "success", data, id: "p" }]);
  });

  it("fails the request when its page cannot be posted", async () => {
    const unreachable: PagePoster = async () => {
      throw new Error("the application could not be reached");
    };
    const w = worker(undefined, undefined, undefined, unreachable);
    const fit = { width: 24, height: 18, offsetX: 0, offsetY: 0 };
    const order = { crops: [], fit, layout: LAYOUT };
    await w.handle(await request(PRINT_PAGE, photo(), { order, posted: true }));
    expect(w.replies).toEqual([
      { type: "error", error: "the application could not be reached", id: "p" },
    ]);
  });

  it("shares the finishing steps out to band workers and hands the composer the page thread's photo", async () => {
    const mat = makeImage(
      cv,
      60,
      45,
      4,
      noisy(() => 255),
    );
    const composer = recordingComposer();
    const bands = [bandWorker(), bandWorker(), bandWorker()];
    const talliers = [analysisBandWorker(), analysisBandWorker()];
    const shared: SharedSteps = {
      measure: (runtime, image) =>
        measureInBands(runtime, image, talliers, 45 * 4 * 7),
      finishColour: (runtime, rgb, plan, dpi) =>
        enhanceColourInBands(runtime, rgb, plan, dpi, bands),
    };
    const w = worker(undefined, composer.compose, shared);
    const order: PageOrder = {
      crops: [],
      finish: { autoEnhance: false, adjustments: null, enhancement: OPTIONS },
      fit: { width: 40, height: 30, offsetX: 0, offsetY: 0 },
      layout: LAYOUT,
    };
    await w.handle(await request(PRINT_PAGE, mat, { order }));
    const onPage = await photoOfOrder(cv, deepCopy(mat), order);
    expect(w.replies).toEqual([{ type: "success", data: PAGE_URL, id: "p" }]);
    expect(composer.given).toEqual([
      composed(onPage.photo, LAYOUT, onPage.enlargement),
    ]);
    release(onPage.photo, mat);
  });

  // Rows beyond its window.
  const BAND = { top: 0, rows: 30, windowTop: 0, windowRows: 18 };
  it.each([
    [PRINT_BAND, { band: BAND, dpi: 300 }, "Invalid band request"],
    [
      PRINT_ANALYSIS_BAND,
      { band: BAND, photoRows: 30 },
      "Invalid analysis band request",
    ],
    [
      PRINT_ANALYSIS_BAND,
      { band: { ...BAND, windowRows: 30 }, photoRows: 20 },
      "Invalid analysis band request",
    ],
  ])(
    "answers a %s request that is not one with an error",
    async (type, data, error) => {
      const w = worker();
      const mat = photo();
      await w.handle(await request(type, mat, data));
      expect(w.replies).toEqual([{ type: "error", error, id: "p" }]);
      mat.delete();
    },
  );

  it("answers a photo file that does not decode with the decoder's error", async () => {
    const w = worker();
    w.decode.mockRejectedValue(new Error("Failed to load image"));
    const order = { crops: [], fit: FIT, layout: LAYOUT };
    await w.handle({
      type: PRINT_PAGE,
      data: { source: "data:image/jpeg;base64,AAAA", order },
      id: "p",
    });
    expect(w.replies).toEqual([
      { type: "error", error: "Failed to load image", id: "p" },
    ]);
  });
});
