// @vitest-environment node
import { afterEach, beforeAll, describe, expect, it } from "vitest";
import { canvasPixels } from "./canvasPixels";
import type { CV, Mat } from "./cv";
import {
  analyzeImageSync,
  applyImageAdjustments,
  assessImageQuality,
  autoEnhanceImageSync,
  resizeMat,
  resizeToMaxSide,
  rotateMat,
} from "./imageOperations";
import { greyOf } from "./greyMeasures";
import { noiseLevelOfGrey, sharpnessOfGrey } from "./qualityMeasures";
import {
  checkerboard,
  horizontalGradient,
  makeImage,
  pixelAt,
  realRuntime,
  sat8,
  uniform,
  sameBytes,
  valuesOf,
  type PixelFn,
  RUNTIME_LOAD_MS,
} from "./testImages";

let cv: CV;
const made: Mat[] = [];
const keep = (mat: Mat) => (made.push(mat), mat);

beforeAll(async () => {
  cv = await realRuntime();
}, RUNTIME_LOAD_MS);

afterEach(() => {
  for (const mat of made.splice(0)) if (!mat.isDeleted()) mat.delete();
});

const ramp: PixelFn = (x, y) => [
  x * 16 + y,
  255 - x * 16,
  (x * 37 + y * 11) % 256,
  [0, 128, 255][x % 3],
];

describe("applyImageAdjustments", () => {
  const linearCases: [string, number, number, (v: number) => number][] = [
    ["no change", 0, 0, (v) => v],
    ["contrast -100 leaves only the offset", 0, -100, () => 0],
    ["brightness 100 adds 255 levels", 100, 0, (v) => sat8(v + 255)],
    [
      "brightness 50 adds 127.5 levels, halves to even",
      50,
      0,
      (v) => sat8(v + 127.5),
    ],
    [
      "contrast 50 multiplies by 1.5, halves to even",
      0,
      50,
      (v) => sat8(v * 1.5),
    ],
  ];
  it.each(linearCases)(
    "%s; alpha unchanged",
    (_name, brightness, contrast, expected) => {
      const input = keep(makeImage(cv, 16, 4, 4, ramp));
      const before = valuesOf(input);
      const result = keep(
        applyImageAdjustments(input, { brightness, contrast, saturation: 0 }),
      );
      const want = before.map((v, i) => (i % 4 === 3 ? v : expected(v)));
      expect(valuesOf(result)).toEqual(want);
      expect(valuesOf(input)).toEqual(before);
    },
  );

  it.each([
    [-20, 30],
    [33, -7],
    [-61, 149],
    [7, 1],
  ])(
    "brightness %i, contrast %i gives what OpenCV's own conversion gives",
    (brightness, contrast) => {
      const levels = keep(makeImage(cv, 256, 1, 3, (x) => [x, 255 - x, x]));
      const reference = new cv.Mat();
      levels.convertTo(reference, -1, 1 + contrast / 100, brightness * 2.55);
      keep(reference);
      const result = keep(
        applyImageAdjustments(levels, { brightness, contrast, saturation: 0 }),
      );
      expect(sameBytes(result, reference)).toBe(true);
    },
  );

  it("rounds like OpenCV: 0, 1, 2, 3 plus 127.5 give 128, 128, 130, 130", () => {
    const input = keep(makeImage(cv, 4, 1, 3, (x) => [x, x, x]));
    const result = keep(
      applyImageAdjustments(input, {
        brightness: 50,
        contrast: 0,
        saturation: 0,
      }),
    );
    expect(valuesOf(result).filter((_, i) => i % 3 === 0)).toEqual([
      128, 128, 130, 130,
    ]);
  });

  it("saturation -100 gives grey, saturation 100 doubles S up to 255; alpha kept", () => {
    const input = keep(
      makeImage(
        cv,
        3,
        1,
        4,
        (x) =>
          [
            [200, 120, 120, 77],
            [30, 180, 90, 0],
            [200, 40, 40, 5],
          ][x],
      ),
    );
    const grey = keep(
      applyImageAdjustments(input, {
        brightness: 0,
        contrast: 0,
        saturation: -100,
      }),
    );
    for (const x of [0, 1]) {
      const [r, g, b, a] = pixelAt(grey, x, 0);
      expect(r).toBe(g);
      expect(g).toBe(b);
      expect(a).toBe(pixelAt(input, x, 0)[3]);
    }
    // S of (200, 120, 120) is 80 / 200 × 255 = 102, doubled 204: the smallest channel becomes
    // 200 × (1 − 204 / 255) = 40. S of (200, 40, 40) is 204, doubled it saturates to 255.
    const vivid = keep(
      applyImageAdjustments(input, {
        brightness: 0,
        contrast: 0,
        saturation: 100,
      }),
    );
    expect(pixelAt(vivid, 0, 0)).toEqual([200, 40, 40, 77]);
    expect(pixelAt(vivid, 2, 0)).toEqual([200, 0, 0, 5]);
  });

  it.each([-100, -35, 20, 100, 200])(
    "saturation %i scales S as OpenCV's own conversion of the S plane does",
    (saturation) => {
      const input = keep(
        makeImage(cv, 16, 16, 3, (x, y) => [x * 16, y * 16, (x * y) % 256]),
      );
      const hsv = keep(new cv.Mat());
      cv.cvtColor(input, hsv, cv.COLOR_RGB2HSV);
      const planes = new cv.MatVector();
      cv.split(hsv, planes);
      const s = planes.get(1);
      s.convertTo(s, -1, Math.min(3, Math.max(0, 1 + saturation / 100)), 0);
      planes.set(1, s);
      const merged = keep(new cv.Mat());
      cv.merge(planes, merged);
      const reference = keep(new cv.Mat());
      cv.cvtColor(merged, reference, cv.COLOR_HSV2RGB);
      s.delete();
      planes.delete();
      const result = keep(
        applyImageAdjustments(input, {
          brightness: 0,
          contrast: 0,
          saturation,
        }),
      );
      expect(sameBytes(result, reference)).toBe(true);
    },
  );

  it("keeps 3 channels for a 3-channel image", () => {
    const input = keep(makeImage(cv, 3, 3, 3, uniform(10, 20, 30)));
    const result = keep(
      applyImageAdjustments(input, {
        brightness: 10,
        contrast: 10,
        saturation: 10,
      }),
    );
    expect(result.channels()).toBe(3);
  });
});

describe("resizing", () => {
  it("resizeToMaxSide shrinks 4000 × 3000 to 1024 × 768 and copies 800 × 600", () => {
    const big = keep(
      new cv.Mat(3000, 4000, cv.CV_8UC4, new cv.Scalar(1, 2, 3, 4)),
    );
    const small = keep(resizeToMaxSide(big, 1024));
    expect([small.cols, small.rows]).toEqual([1024, 768]);
    const modest = keep(makeImage(cv, 800, 600, 4, ramp));
    const copy = keep(resizeToMaxSide(modest, 1024));
    expect([copy.cols, copy.rows]).toEqual([800, 600]);
    expect(sameBytes(copy, modest)).toBe(true);
  }, 30_000);

  it("resizeMat gives exactly the size: area when shrinking, Lanczos when enlarging", () => {
    const board = keep(
      makeImage(cv, 1000, 4000, 1, (x, y) => [(x + y) % 2 === 0 ? 0 : 255]),
    );
    const halved = keep(resizeMat(board, 500, 2000));
    expect([halved.cols, halved.rows]).toEqual([500, 2000]);
    // Area interpolation averages each 2 × 2 block of the checkerboard: 127.5, rounded to even.
    expect(new Set(valuesOf(halved))).toEqual(new Set([128]));
    const taller = keep(resizeMat(board, 1000, 4001));
    expect([taller.cols, taller.rows]).toEqual([1000, 4001]);
  }, 30_000);
});

describe("rotateMat", () => {
  const source: PixelFn = (x, y) => [
    x % 256,
    Math.floor(x / 256) * 100 + 1,
    y % 256,
    100 + Math.floor(y / 256),
  ];

  it("turns 400 × 300 a quarter clockwise with white bands of 50 and 50 pixels", () => {
    const input = keep(makeImage(cv, 400, 300, 4, source));
    const turned = keep(rotateMat(input, 90));
    expect([turned.cols, turned.rows]).toEqual([400, 300]);
    for (let y = 0; y < 300; y += 7) {
      for (let x = 0; x < 400; x++) {
        // Clockwise about the grid centre (199.5, 149.5): destination (x, y) shows source
        // (y + 50, 349 − x); source columns 0..49 and 350..399 fall outside.
        const want =
          x < 50 || x >= 350 ? [255, 255, 255, 255] : source(y + 50, 349 - x);
        expect(pixelAt(turned, x, y)).toEqual(want);
      }
    }
  }, 30_000);

  it("returns an equal image for 0 degrees", () => {
    const input = keep(makeImage(cv, 40, 30, 4, source));
    expect(valuesOf(keep(rotateMat(input, 0)))).toEqual(valuesOf(input));
  });
});

describe("tone and sharpness measures", () => {
  it.each([
    [
      "uniform colour",
      uniform(200, 100, 50, 255),
      200 / 255,
      0,
      Math.round((255 * 150) / 200) / 255,
    ],
    [
      "black and white halves",
      (x: number) => (x < 2 ? [0, 0, 0, 255] : [255, 255, 255, 255]),
      0.5,
      0.5,
      0,
    ],
  ] as [string, PixelFn, number, number, number][])(
    "analyzeImageSync of %s",
    (_name, pixel, brightness, contrast, saturation) => {
      const stats = analyzeImageSync(keep(makeImage(cv, 4, 2, 4, pixel)));
      expect(stats.brightness).toBeCloseTo(brightness, 10);
      expect(stats.contrast).toBeCloseTo(contrast, 10);
      expect(stats.saturation).toBeCloseTo(saturation, 10);
    },
  );

  it.each([
    ["uniform", uniform(90, 90, 90, 255)],
    ["sharp checkerboard", checkerboard(0, 255)],
    ["soft checkerboard", checkerboard(100, 140)],
    ["gradient", horizontalGradient(32)],
    ["coloured ramp", ramp],
  ] as [string, PixelFn][])(
    "assessImageQuality of %s is the grey measures to 2 decimals",
    (_n, pixel) => {
      const image = keep(makeImage(cv, 16, 8, 4, pixel));
      const grey = keep(greyOf(cv, image));
      const twoDecimals = (v: number) => Math.round(v * 100) / 100;
      expect(assessImageQuality(image)).toEqual({
        sharpness: twoDecimals(sharpnessOfGrey(cv, grey)),
        noiseLevel: twoDecimals(noiseLevelOfGrey(cv, grey)),
      });
    },
  );

  it("rates a sharp checkerboard as sharp and a flat picture as neither", () => {
    const quality = (pixel: PixelFn) =>
      assessImageQuality(keep(makeImage(cv, 16, 16, 4, pixel)));
    expect(quality(checkerboard(0, 255)).sharpness).toBeGreaterThan(0.8);
    expect(quality(uniform(90, 90, 90, 255))).toEqual({
      sharpness: 0,
      noiseLevel: 0,
    });
  });
});

describe("autoEnhanceImageSync", () => {
  it("leaves a uniform grey 128 at 182 in three channels (no spread to normalise)", () => {
    const result = keep(
      autoEnhanceImageSync(
        keep(makeImage(cv, 8, 8, 4, uniform(128, 128, 128, 255))),
      ),
    );
    // 128 × (1 + 1.5 × 0.25) + 127.5 × (0.55 − 128 / 255), rounded.
    expect(sat8(128 * 1.375 + 127.5 * (0.55 - 128 / 255))).toBe(182);
    expect(result.channels()).toBe(3);
    expect(new Set(valuesOf(result))).toEqual(new Set([182]));
  });

  it("normalises the tones: masked values become 10 + v × 235 / M", () => {
    const width = 64;
    const pixel = horizontalGradient(width);
    const input = keep(makeImage(cv, width, 2, 4, pixel));
    const levels = Array.from({ length: width }, (_, x) => pixel(x, 0)[0]);
    const mean = levels.reduce((s, v) => s + v, 0) / width;
    const std = Math.sqrt(
      levels.reduce((s, v) => s + (v - mean) ** 2, 0) / width,
    );
    const db = Math.min(0.3, Math.max(-0.3, 0.55 - mean / 255));
    const dc = Math.min(0.3, Math.max(-0.3, 0.25 - std / 255));
    const toned = levels.map((v) => sat8(v * (1 + 1.5 * dc) + 127.5 * db));
    const inside = toned.filter((v) => v >= 10 && v <= 245);
    const top = Math.max(...inside);
    const scale = Math.fround(235 / top);
    const want = toned.map((v) =>
      v >= 10 && v <= 245 ? sat8(Math.fround(Math.fround(v * scale) + 10)) : v,
    );
    const result = keep(
      autoEnhanceImageSync(input, { sharpen: false, denoise: false }),
    );
    expect(
      valuesOf(result)
        .filter((_, i) => i % 3 === 0)
        .slice(0, width),
    ).toEqual(want);
  });

  it("returns three channels also when the saturation step is skipped", () => {
    // Mean S is 153 / 255 = 0.6: within 0.05 of the target.
    const input = keep(
      makeImage(cv, 8, 8, 4, (x, y) => [(x * 40 + y) % 256, 102, 255, 255]),
    );
    const result = keep(autoEnhanceImageSync(input));
    expect(result.channels()).toBe(3);
    expect([result.cols, result.rows]).toEqual([8, 8]);
  });
});

describe("pixels for encoding", () => {
  it("flattens RGBA onto white for JPEG and keeps it for PNG", () => {
    const pixels = [
      [200, 100, 0, 128],
      [10, 20, 30, 0],
      [10, 20, 30, 255],
      [255, 0, 60, 1],
    ];
    const input = keep(makeImage(cv, 4, 1, 4, (x) => pixels[x]));
    const jpeg = keep(canvasPixels(cv, input, "image/jpeg"));
    const want = pixels.flatMap(([r, g, b, a]) => [
      ...[r, g, b].map((c) => Math.round((c * a) / 255) + 255 - a),
      255,
    ]);
    expect(valuesOf(jpeg)).toEqual(want);
    expect(valuesOf(keep(canvasPixels(cv, input, "image/png")))).toEqual(
      pixels.flat(),
    );
  });

  it("leaves an opaque picture as it is for JPEG", () => {
    const input = keep(
      makeImage(cv, 5, 3, 4, (x, y) => [x * 50, y * 80, 7, 255]),
    );
    expect(sameBytes(keep(canvasPixels(cv, input, "image/jpeg")), input)).toBe(
      true,
    );
  });

  it("expands 3 and 1 channels with alpha 255", () => {
    const rgb = keep(makeImage(cv, 1, 1, 3, uniform(1, 2, 3)));
    const grey = keep(makeImage(cv, 1, 1, 1, uniform(9)));
    expect(valuesOf(keep(canvasPixels(cv, rgb, "image/png")))).toEqual([
      1, 2, 3, 255,
    ]);
    expect(valuesOf(keep(canvasPixels(cv, grey, "image/jpeg")))).toEqual([
      9, 9, 9, 255,
    ]);
  });
});

describe("without the runtime", () => {
  it("every operation throws that the Image Library is not ready", () => {
    const input = keep(makeImage(cv, 2, 2, 4, uniform(1, 2, 3, 4)));
    const saved = globalThis.cv;
    (globalThis as { cv?: unknown }).cv = undefined;
    try {
      for (const run of [
        () =>
          applyImageAdjustments(input, {
            brightness: 1,
            contrast: 0,
            saturation: 0,
          }),
        () => resizeToMaxSide(input, 1),
        () => rotateMat(input, 1),
        () => autoEnhanceImageSync(input),
      ]) {
        expect(run).toThrow("Image Library is not ready");
      }
    } finally {
      (globalThis as { cv?: unknown }).cv = saved;
    }
  });
});
