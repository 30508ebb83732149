// @vitest-environment node
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import type { CV, Mat } from "./cv";
import {
  analyzeImageForPrint,
  classifyImageType,
  computeHistogram,
  detectSkinTone,
  detectSky,
  detectText,
  extractDominantColors,
  histogramSkewness,
  type AnalysisMeasures,
} from "./printAnalysis";
import {
  makeImage,
  realRuntime,
  seededRandom,
  uniform,
  type PixelFn,
  RUNTIME_LOAD_MS,
} from "./testImages";

let cv: CV;
const made: Mat[] = [];
const image = (w: number, h: number, pixel: PixelFn) => {
  const mat = makeImage(cv, w, h, 4, pixel);
  made.push(mat);
  return mat;
};

beforeAll(async () => {
  cv = await realRuntime();
}, RUNTIME_LOAD_MS);

afterEach(() => {
  vi.restoreAllMocks();
  for (const mat of made.splice(0)) if (!mat.isDeleted()) mat.delete();
});

const SKIN = [224, 172, 140, 255];
const SKY = [0, 0, 255, 255];
const GREY = [128, 128, 128, 255];

// Reference statistics of a grey picture, by plain loops over its levels.
function greyStats(levels: number[]) {
  const n = levels.length;
  const mean = levels.reduce((s, v) => s + v, 0) / n;
  const variance = levels.reduce((s, v) => s + (v - mean) ** 2, 0) / n;
  const sigma = Math.sqrt(variance);
  const third = levels.reduce((s, v) => s + (v - mean) ** 3, 0) / n;
  const skew =
    sigma === 0 ? 0 : Math.max(-1, Math.min(1, third / sigma ** 3 / 3));
  const sorted = [...levels].sort((a, b) => a - b);
  const clip = Math.floor(0.001 * n);
  const range = (sorted[n - 1 - clip] - sorted[clip]) / 255;
  const share = (low: number, high: number) =>
    levels.filter((v) => v >= low && v <= high).length / n;
  return { mean, sigma, skew, range, share };
}

describe("analyzeImageForPrint", () => {
  it("measures a uniform grey image as flat, neutral and unknown", async () => {
    const a = await analyzeImageForPrint(image(30, 20, uniform(...GREY)));
    expect(a).toMatchObject({
      contrast: 0,
      saturation: 0,
      sharpness: 0,
      noiseLevel: 0,
      histogramSkew: 0,
      dynamicRange: 0,
      colorTemperature: 5500,
      dominantColors: [
        "rgb(128, 128, 128)",
        "rgb(128, 128, 128)",
        "rgb(128, 128, 128)",
      ],
      skinTonePresent: false,
      faceDetected: false,
      textDetected: false,
      skyDetected: false,
      imageType: "unknown",
      confidence: 0.5,
    });
    expect(a.brightness).toBeCloseTo(128 / 255, 12);
    expect(Object.keys(a)).toEqual([
      "brightness",
      "contrast",
      "saturation",
      "sharpness",
      "dynamicRange",
      "noiseLevel",
      "colorTemperature",
      "dominantColors",
      "histogramSkew",
      "shadowDetail",
      "highlightDetail",
      "skinTonePresent",
      "faceDetected",
      "textDetected",
      "skyDetected",
      "imageType",
      "confidence",
    ]);
  });

  const random = seededRandom(7);
  const noiseLevels = Array.from({ length: 40 * 25 }, () =>
    Math.floor(random() * random() * 256),
  );
  const grey =
    (levels: number[], w: number): PixelFn =>
    (x, y) => {
      const v = levels[y * w + x];
      return [v, v, v, 255];
    };
  const ramp = Array.from({ length: 40 * 25 }, (_, i) =>
    Math.floor((i % 40) * 6.5),
  );
  const softBoard = Array.from({ length: 40 * 25 }, (_, i) =>
    ((i % 40) + Math.floor(i / 40)) % 2 === 0 ? 120 : 130,
  );
  it.each([
    ["skewed noise", noiseLevels],
    ["ramp", ramp],
    ["soft checkerboard", softBoard],
  ])("grey statistics of %s match plain loops", async (_name, levels) => {
    const pixel = grey(levels, 40);
    const a = await analyzeImageForPrint(image(40, 25, pixel));
    const ref = greyStats(levels);
    expect(a.brightness).toBeCloseTo(ref.mean / 255, 10);
    expect(a.contrast).toBeCloseTo(Math.min(1, ref.sigma / 128), 10);
    expect(a.histogramSkew).toBeCloseTo(ref.skew, 10);
    expect(a.dynamicRange).toBeCloseTo(ref.range, 10);
    expect(a.shadowDetail).toBeCloseTo(
      Math.max(0, 1 - 10 * ref.share(0, 24)),
      10,
    );
    expect(a.highlightDetail).toBeCloseTo(
      Math.max(0, 1 - 10 * ref.share(230, 255)),
      10,
    );
  });

  it.each([
    ["10 % dark pixels", 10, 0, 0, 1],
    ["5 % dark pixels", 5, 0, 0.5, 1],
    ["10 % bright pixels", 0, 10, 1, 0],
    ["4 % bright pixels", 0, 4, 1, 0.6],
  ])(
    "detail values with %s",
    async (_name, dark, bright, shadow, highlight) => {
      const pixel: PixelFn = (x, y) => {
        const i = y * 10 + x;
        const v = i < dark ? 24 : i >= 100 - bright ? 230 : 128;
        return [v, v, v, 255];
      };
      const a = await analyzeImageForPrint(image(10, 10, pixel));
      expect(a.shadowDetail).toBeCloseTo(shadow, 12);
      expect(a.highlightDetail).toBeCloseTo(highlight, 12);
    },
  );

  it.each([
    ["pure red counts its mean hue 0 as 90", [255, 0, 0, 255], 5500],
    ["pure green, hue 60", [0, 255, 0, 255], 7000],
    ["pure blue, hue 120", [0, 0, 255, 255], 4000],
  ])("colour temperature of %s", async (_name, colour, kelvin) => {
    const a = await analyzeImageForPrint(image(6, 6, uniform(...colour)));
    expect(a.colorTemperature).toBe(kelvin);
  });

  it("calls a skin-coloured picture full of text a portrait", async () => {
    const a = await analyzeImageForPrint(
      image(60, 60, (_x, y) =>
        Math.floor(y / 3) % 2 === 0 ? SKIN : [40, 20, 10, 255],
      ),
    );
    expect(a.textDetected).toBe(true);
    expect(a.skinTonePresent).toBe(true);
    expect(a.faceDetected).toBe(true);
    expect([a.imageType, a.confidence]).toEqual(["portrait", 0.95]);
  });

  it("keeps a failing detector's default, logs it and completes", async () => {
    vi.spyOn(cv, "Canny").mockImplementation(() => {
      throw new Error("edge failure");
    });
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const a = await analyzeImageForPrint(
      image(60, 60, (_x, y) =>
        Math.floor(y / 3) % 2 === 0 ? GREY : [0, 0, 0, 255],
      ),
    );
    expect(a.textDetected).toBe(false);
    expect(warn).toHaveBeenCalledWith(
      "Text detection failed:",
      expect.any(Error),
    );
  });

  it("rejects when a tone measurement fails", async () => {
    vi.spyOn(cv, "meanStdDev").mockImplementation(() => {
      throw new Error("statistics failure");
    });
    await expect(
      analyzeImageForPrint(image(4, 4, uniform(...GREY))),
    ).rejects.toThrow("statistics failure");
  });
});

describe("detectors", () => {
  // Pixel i (row by row) is special when i < count.
  const firstPixels =
    (w: number, count: number, special: number[], rest = GREY): PixelFn =>
    (x, y) =>
      y * w + x < count ? special : rest;

  it.each([
    [600, true],
    [500, false],
    [0, false],
  ])("skin on %i of 10,000 pixels: %s (more than 5 %)", (count, expected) => {
    expect(detectSkinTone(image(100, 100, firstPixels(100, count, SKIN)))).toBe(
      expected,
    );
  });

  it.each([
    ["11 of 50 top-half pixels", 10, 10, 11, true],
    ["10 of 50 top-half pixels", 10, 10, 10, false],
    ["a one-row image", 30, 1, 30, false],
  ])("sky in %s", (_name, w, h, count, expected) => {
    expect(detectSky(image(w, h, firstPixels(w, count, SKY)))).toBe(expected);
  });

  it("ignores sky in the bottom half", () => {
    expect(detectSky(image(10, 10, (_x, y) => (y >= 5 ? SKY : GREY)))).toBe(
      false,
    );
  });

  it.each([
    [
      "horizontal stripes",
      (_x: number, y: number) => Math.floor(y / 3) % 2 === 0,
      true,
    ],
    ["vertical stripes", (x: number) => Math.floor(x / 3) % 2 === 0, false],
    ["a uniform picture", () => true, false],
  ] as [string, (x: number, y: number) => boolean, boolean][])(
    "text in %s: %s",
    (_n, dark, expected) => {
      expect(
        detectText(
          image(80, 80, (x, y) =>
            dark(x, y) ? [0, 0, 0, 255] : [255, 255, 255, 255],
          ),
        ),
      ).toBe(expected);
    },
  );

  it("takes the top row of the nine cells as the dominant colours", () => {
    const colours = [
      [250, 0, 0],
      [0, 250, 0],
      [0, 0, 250],
      [9, 9, 9],
      [8, 8, 8],
      [7, 7, 7],
      [6, 6, 6],
      [5, 5, 5],
      [4, 4, 4],
    ];
    const pixel: PixelFn = (x, y) => [
      ...colours[Math.floor(y / 30) * 3 + Math.floor(x / 30)],
      255,
    ];
    expect(extractDominantColors(image(90, 90, pixel))).toEqual([
      "rgb(250, 0, 0)",
      "rgb(0, 250, 0)",
      "rgb(0, 0, 250)",
    ]);
  });

  it("gives no dominant colours for a 1000 × 20 picture (a 100 × 2 thumbnail)", () => {
    expect(extractDominantColors(image(1000, 20, uniform(...GREY)))).toEqual(
      [],
    );
  });

  it("counts grey levels in the histogram", () => {
    const histogram = computeHistogram(
      image(
        4,
        1,
        (x) =>
          [
            [0, 0, 0, 255],
            [7, 7, 7, 255],
            [7, 7, 7, 0],
            [255, 255, 255, 255],
          ][x],
      ),
    );
    expect(histogram).toHaveLength(256);
    expect([histogram[0], histogram[7], histogram[255]]).toEqual([1, 2, 1]);
    expect(histogram.reduce((s, v) => s + v, 0)).toBe(4);
  });

  it.each([
    ["empty", new Array(256).fill(0), 0],
    ["one level", Object.assign(new Array(256).fill(0), { 40: 9 }), 0],
    [
      "long right tail",
      Object.assign(new Array(256).fill(0), { 0: 90, 255: 10 }),
      2.6666666666666665 / 3,
    ],
    ["clamped", Object.assign(new Array(256).fill(0), { 0: 999, 255: 1 }), 1],
  ])("histogram skewness of %s", (_name, histogram, expected) => {
    expect(histogramSkewness(histogram as number[])).toBeCloseTo(expected, 12);
  });
});

describe("classifyImageType", () => {
  const base: AnalysisMeasures = {
    brightness: 0.5,
    contrast: 0.2,
    saturation: 0.3,
    sharpness: 0.5,
    dynamicRange: 0.5,
    noiseLevel: 0.1,
    colorTemperature: 5500,
    dominantColors: [],
    histogramSkew: 0,
    shadowDetail: 1,
    highlightDetail: 1,
    skinTonePresent: false,
    faceDetected: false,
    textDetected: false,
    skyDetected: false,
  };
  it.each([
    [
      { skinTonePresent: true, textDetected: true, skyDetected: true },
      "portrait",
      0.95,
    ],
    [{ textDetected: true, skyDetected: true }, "document", 0.85],
    [{ skyDetected: true, brightness: 0.2, contrast: 0.4 }, "landscape", 0.8],
    [{ brightness: 0.2, contrast: 0.4 }, "night", 0.7],
    [{ brightness: 0.25, contrast: 0.4 }, "product", 0.6],
    [{ brightness: 0.2, contrast: 0.3 }, "unknown", 0.5],
    [{ brightness: 0.8, histogramSkew: -0.31 }, "high_key", 0.75],
    [{ brightness: 0.75, histogramSkew: -0.5 }, "unknown", 0.5],
    [{ brightness: 0.3, histogramSkew: 0.31 }, "low_key", 0.75],
    [{ brightness: 0.3, histogramSkew: 0.3 }, "unknown", 0.5],
    [{ contrast: 0.36 }, "product", 0.6],
    [{ contrast: 0.35 }, "unknown", 0.5],
  ] as [Partial<AnalysisMeasures>, string, number][])(
    "%o is %s",
    (change, type, confidence) => {
      expect(classifyImageType({ ...base, ...change })).toEqual({
        type,
        confidence,
      });
    },
  );
});
