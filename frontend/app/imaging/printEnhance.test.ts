import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import type { CV, Mat } from "./cv";
import type { ImageAnalysis } from "./printAnalysis";
import {
  adaptiveDenoise,
  adjustWithSkinProtection,
  brightnessPercent,
  enhanceImageProfessional,
  gammaTable,
  planEnhancement,
  printSharpen,
  unsharpMask,
  type EnhancementOptions,
} from "./printEnhance";
import { liftTable } from "./pixelMaps";
import {
  captureCanvas,
  makeImage,
  pixelAt,
  realRuntime,
  sameBytes,
  seededRandom,
  uniform,
  valuesOf,
  type PixelFn,
  RUNTIME_LOAD_MS,
} from "./testImages";

let cv: CV;
const made: Mat[] = [];
const keep = (mat: Mat) => (made.push(mat), mat);
const image = (w: number, h: number, channels: number, pixel: PixelFn) =>
  keep(makeImage(cv, w, h, channels, pixel));

beforeAll(async () => {
  cv = await realRuntime();
}, RUNTIME_LOAD_MS);

afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
  for (const mat of made.splice(0)) if (!mat.isDeleted()) mat.delete();
});

const OPTIONS: EnhancementOptions = {
  autoMode: false,
  printOptimize: true,
  targetDPI: 300,
  sharpen: true,
  denoise: true,
  preserveSkinTones: true,
};
const SKIN = [224, 172, 140, 255];
// 255 × (v / 255)^γ, rounded: the gamma curve by its definition.
const curve = (v: number, gamma: number) =>
  Math.round(255 * (v / 255) ** gamma);

describe("decisions", () => {
  it.each([
    [0.1, 15, 50],
    [0.3, 15, 40],
    [0.5, 15, 27],
    [0.6, 15, 20],
    [0.7, 15, 15],
    [0.9, 0, 0],
  ])(
    "measured brightness %f with compensation %i lifts by %f %",
    (measured, compensation, percent) => {
      expect(brightnessPercent(measured, compensation)).toBeCloseTo(
        percent,
        10,
      );
    },
  );

  const analysis = (change: Partial<ImageAnalysis>): ImageAnalysis => ({
    brightness: 0.5,
    contrast: 0.2,
    saturation: 0.3,
    sharpness: 0.7,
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
    imageType: "unknown",
    confidence: 0.5,
    ...change,
  });
  it.each([
    [
      { skinTonePresent: true, imageType: "portrait", brightness: 0.2 },
      { gamma: 0.85, protectSkin: true },
    ],
    [{ imageType: "night", brightness: 0.2, contrast: 0.4 }, { gamma: 0.9 }],
    [{ brightness: 0.34 }, { gamma: 0.8 }],
    [{ brightness: 0.35 }, { gamma: 0.95 }],
    [{ noiseLevel: 0.2 }, { denoising: false }],
    [{ noiseLevel: 0.21 }, { denoising: true }],
    [{ sharpness: 0.45 }, { sharpening: false }],
    [{ sharpness: 0.44 }, { sharpening: true }],
  ] as [Partial<ImageAnalysis>, object][])(
    "%o plans %o",
    (change, expected) => {
      expect(planEnhancement(analysis(change), OPTIONS)).toMatchObject(
        expected,
      );
    },
  );

  it("uses compensation 15 when none is given", () => {
    expect(
      planEnhancement(analysis({ brightness: 0.9 }), OPTIONS).brightness,
    ).toBe(15);
    expect(
      planEnhancement(analysis({ brightness: 0.9 }), {
        ...OPTIONS,
        printBrightnessCompensation: 40,
      }).brightness,
    ).toBe(40);
  });

  it("builds the gamma table from its definition", () => {
    for (const gamma of [0.8, 0.85, 0.9, 0.95]) {
      expect(gammaTable(gamma)).toEqual(
        Array.from({ length: 256 }, (_, i) => curve(i, gamma)),
      );
    }
  });
});

describe("filters", () => {
  it.each([
    [600, 3, 0.5],
    [599, 5, 0.8],
    [300, 5, 0.8],
    [150, 5, 1.2],
    [149, 7, 1.5],
  ])(
    "at %i dpi sharpens with a %i × %i blur of sigma %f",
    (dpi, size, sigma) => {
      const blur = vi.spyOn(cv, "GaussianBlur");
      keep(printSharpen(image(12, 12, 3, uniform(90, 90, 90)), dpi));
      const [, , kernel, sx, sy] = blur.mock.calls[0] as unknown as [
        Mat,
        Mat,
        { width: number; height: number },
        number,
        number,
      ];
      expect([kernel.width, kernel.height, sx, sy]).toEqual([
        size,
        size,
        sigma,
        sigma,
      ]);
    },
  );

  it("never darkens, keeps alpha and raises detail above the threshold by amount × detail", () => {
    const random = seededRandom(3);
    const pixel: PixelFn = () => [
      Math.floor(random() * 256),
      Math.floor(random() * 256),
      Math.floor(random() * 256),
      Math.floor(random() * 256),
    ];
    const input = image(24, 16, 4, pixel);
    const result = keep(
      unsharpMask(input, { amount: 1, radius: 1, threshold: 0 }),
    );
    const before = valuesOf(input);
    const after = valuesOf(result);
    after.forEach((v, i) => {
      if (i % 4 === 3) expect(v).toBe(before[i]);
      else expect(v).toBeGreaterThanOrEqual(before[i]);
    });
    expect(after.some((v, i) => v > before[i])).toBe(true);
  });

  it.each([0.5, 0.8, 1.2, 1.5])(
    "with radius and amount %f equals blur, saturated detail, threshold mask and weighted sum",
    (level) => {
      const random = seededRandom(5);
      const pixel: PixelFn = (x, y) => [
        ((x * 13) ^ (y * 7)) & 255,
        Math.floor(random() * 256),
        (x * y) & 255,
      ];
      const rgb = image(32, 24, 3, pixel);
      const k = Math.round(2 * level) * 2 + 1;
      const blurred = keep(new cv.Mat());
      cv.GaussianBlur(rgb, blurred, new cv.Size(k, k), level, level);
      const detail = keep(new cv.Mat());
      cv.subtract(rgb, blurred, detail);
      const grey = keep(new cv.Mat());
      cv.cvtColor(detail, grey, cv.COLOR_RGB2GRAY);
      const binary = keep(new cv.Mat());
      cv.threshold(grey, binary, 2, 255, cv.THRESH_BINARY);
      const mask = keep(new cv.Mat());
      cv.cvtColor(binary, mask, cv.COLOR_GRAY2RGB);
      cv.multiply(detail, mask, detail, 1 / 255);
      const reference = keep(new cv.Mat());
      cv.addWeighted(rgb, 1, detail, level, 0, reference);
      const result = keep(
        unsharpMask(rgb, { amount: level, radius: level, threshold: 2 }),
      );
      expect(sameBytes(result, reference)).toBe(true);
    },
  );

  it("leaves a uniform picture unchanged", () => {
    const input = image(9, 9, 4, uniform(40, 80, 120, 60));
    expect(
      sameBytes(
        keep(unsharpMask(input, { amount: 1.5, radius: 1.5, threshold: 2 })),
        input,
      ),
    ).toBe(true);
  });

  it("denoises the colour channels with the bilateral filter and keeps alpha", () => {
    const random = seededRandom(11);
    const pixel: PixelFn = () => [
      Math.floor(random() * 256),
      100,
      Math.floor(random() * 256),
      Math.floor(random() * 256),
    ];
    const input = image(20, 20, 4, pixel);
    const rgb = keep(new cv.Mat());
    cv.cvtColor(input, rgb, cv.COLOR_RGBA2RGB);
    const reference = keep(new cv.Mat());
    cv.bilateralFilter(rgb, reference, 9, 10, 10);
    const result = keep(adaptiveDenoise(input, 5));
    for (let i = 0; i < 400; i++) {
      const x = i % 20;
      const y = Math.floor(i / 20);
      expect(pixelAt(result, x, y)).toEqual([
        ...pixelAt(reference, x, y),
        pixelAt(input, x, y)[3],
      ]);
    }
  });

  // The lifts of the default compensation on a bright and a mid-tone photo, of the largest
  // compensation on a mid-tone photo, and of the largest lift (a dark photo).
  it.each([0, 38.25, 68.85, 114.75, 127.5])(
    "a lift of %f levels holds black and white and keeps the highlights apart",
    (offset) => {
      const lift = liftTable(offset);
      expect([lift[0], lift[255]]).toEqual([0, 255]);
      // Mid-grey moves by the offset, as far as a curve that keeps the top levels apart can.
      const mid = Math.min(128 + offset, (255 * 128 * 5) / (255 + 4 * 128));
      expect(Math.abs(lift[128] - mid)).toBeLessThanOrEqual(1);
      for (let v = 0; v < 255; v++)
        expect(lift[v + 1]).toBeGreaterThanOrEqual(lift[v]);
      for (let v = 200; v + 8 <= 255; v++)
        expect(lift[v + 8]).toBeGreaterThan(lift[v]);
      // Near-black stays near black: at most five times its level.
      expect(lift[2]).toBeLessThanOrEqual(10);
    },
  );

  it("gives skin (and two pixels around it) half the brightness of the rest", () => {
    const input = image(24, 8, 4, (x) => (x < 10 ? SKIN : [60, 90, 200, 255]));
    const result = keep(
      adjustWithSkinProtection(input, {
        brightness: 40,
        contrast: 0,
        saturation: 0,
      }),
    );
    for (const x of [0, 9, 10, 11, 12, 23]) {
      const lift = liftTable(x < 12 ? 51 : 102);
      const [r, g, b, a] = pixelAt(input, x, 4);
      expect(pixelAt(result, x, 4)).toEqual([lift[r], lift[g], lift[b], a]);
    }
  });
});

describe("enhanceImageProfessional", () => {
  const encoded = (capture: ReturnType<typeof captureCanvas>) =>
    Array.from(capture.pixels ?? []);

  it("lifts only by the gamma curve a bright flat photo with compensation 0", async () => {
    const capture = captureCanvas();
    const result = await enhanceImageProfessional(
      image(16, 16, 4, uniform(200, 200, 200, 255)),
      {
        ...OPTIONS,
        printBrightnessCompensation: 0,
      },
    );
    expect(result).toMatchObject({
      success: true,
      dataUrl: "data:image/jpeg;base64,AAAA",
      appliedSettings: {
        brightness: 0,
        contrast: 0,
        saturation: 0,
        sharpening: true,
        denoising: false,
      },
    });
    expect(result.analysis?.imageType).toBe("unknown");
    expect([capture.type, capture.quality]).toEqual(["image/jpeg", 0.95]);
    const v = curve(200, 0.95);
    expect(new Set(encoded(capture))).toEqual(new Set([v, 255]));
    expect(encoded(capture).slice(0, 4)).toEqual([v, v, v, 255]);
  });

  it("adds the default compensation of 15 % (38.25 levels) after the curve", async () => {
    const capture = captureCanvas();
    const result = await enhanceImageProfessional(
      image(8, 8, 4, uniform(200, 200, 200, 255)),
      OPTIONS,
    );
    expect(result.appliedSettings.brightness).toBe(15);
    const v = liftTable(38.25)[curve(200, 0.95)];
    expect(encoded(capture).slice(0, 4)).toEqual([v, v, v, 255]);
  });

  it("gives a portrait gamma 0.85 and half the lift on skin", async () => {
    const capture = captureCanvas();
    const result = await enhanceImageProfessional(
      image(8, 8, 4, uniform(...SKIN)),
      OPTIONS,
    );
    expect(result.analysis?.imageType).toBe("portrait");
    // Bright skin needs no lift toward the target: only the compensation, halved on skin.
    const lift = liftTable(15 * 0.5 * 2.55);
    const want = SKIN.slice(0, 3).map((c) => lift[curve(c, 0.85)]);
    expect(encoded(capture).slice(0, 4)).toEqual([...want, 255]);
  });

  it("flattens transparent areas onto white, not black, in the JPEG", async () => {
    const capture = captureCanvas();
    const input = image(8, 8, 4, (x) =>
      x < 4 ? [20, 40, 60, 0] : [200, 200, 200, 255],
    );
    const result = await enhanceImageProfessional(input, {
      ...OPTIONS,
      printBrightnessCompensation: 0,
    });
    expect(result.success).toBe(true);
    const pixels = encoded(capture);
    expect(pixels.slice(0, 4)).toEqual([255, 255, 255, 255]);
    expect(valuesOf(input).slice(0, 4)).toEqual([20, 40, 60, 0]);
  });

  it("sharpens for the printer's resolution", async () => {
    captureCanvas();
    const blur = vi.spyOn(cv, "GaussianBlur");
    await enhanceImageProfessional(image(8, 8, 4, uniform(90, 90, 90, 255)), {
      ...OPTIONS,
      targetDPI: 600,
    });
    await enhanceImageProfessional(image(8, 8, 4, uniform(90, 90, 90, 255)), {
      ...OPTIONS,
      targetDPI: 300,
    });
    const sizes = blur.mock.calls.map(
      (call) => (call[2] as unknown as { width: number }).width,
    );
    expect(sizes).toEqual([3, 5]);
  });

  it("reports an OpenCV failure as a failed result", async () => {
    captureCanvas();
    vi.spyOn(cv, "LUT").mockImplementation(() => {
      throw new Error("table failure");
    });
    const error = vi
      .spyOn(console, "error")
      .mockImplementation(() => undefined);
    const result = await enhanceImageProfessional(
      image(8, 8, 4, uniform(90, 90, 90, 255)),
      OPTIONS,
    );
    expect(result).toMatchObject({
      success: false,
      dataUrl: "",
      appliedSettings: {
        brightness: 0,
        contrast: 0,
        saturation: 0,
        sharpening: false,
        denoising: false,
      },
      error: "table failure",
    });
    expect(result.analysis).toBeUndefined();
    expect(result.processingTime).toBeGreaterThanOrEqual(0);
    expect(error).toHaveBeenCalledWith(
      "Professional image enhancement failed:",
      expect.any(Error),
    );
  });
});
