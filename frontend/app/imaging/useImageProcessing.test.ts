import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ImageAdjustments } from "./imageOperations";
import type { PreviewResult } from "./previewLoader";
import {
  PLAN_DELAY_MS,
  useImageProcessing,
  type EditorPhoto,
} from "./useImageProcessing";

// Stand-ins for the image engine's page-thread parts: the runtime's readiness, the preview
// loader, image elements and Mats.
const engine = vi.hoisted(() => ({
  ready: null as null | { resolve: () => void; reject: (e: Error) => void },
  available: true,
  loads: [] as {
    photo: { dataUrl?: string };
    settle: (r: PreviewResult) => void;
  }[],
  mats: [] as { deleted: boolean; source: string }[],
  elementFails: false,
  enhance: null as null | ((mat: unknown) => unknown),
  plans: [] as string[],
  // The plans asked of the image worker, each settled by the test.
  workerPlans: [] as {
    source: string;
    resolve: (plan: string) => void;
    reject: (error: Error) => void;
  }[],
}));

function fakeMat(source: string) {
  const mat = {
    deleted: false,
    source,
    delete: () => (mat.deleted = true),
    isDeleted: () => mat.deleted,
    clone: () => fakeMat(source),
  };
  engine.mats.push(mat);
  return mat;
}

vi.mock("./imageLibrary", () => ({
  ensureImageLibraryLoaded: () =>
    new Promise<void>(
      (resolve, reject) => (engine.ready = { resolve, reject }),
    ),
  isImageLibraryAvailable: () => engine.available,
}));
vi.mock("./previewLoader", () => ({
  loadPreviewImage: (request: { photo: { dataUrl?: string } }) =>
    new Promise<PreviewResult>((settle) =>
      engine.loads.push({ photo: request.photo, settle }),
    ),
}));
vi.mock("./canvasImages", () => ({
  loadImageElement: async (url: string) => {
    if (engine.elementFails) throw new Error("decode failed");
    return { src: url };
  },
  matFromImage: (element: { src: string }) => fakeMat(element.src),
  matToDataURL: (mat: { source: string; adjusted?: string }) =>
    `jpeg(${mat.adjusted ?? mat.source})`,
}));
vi.mock("./imageOperations", () => ({
  requireImageLibrary: () => ({}),
  applyImageAdjustments: (
    mat: { source: string },
    a: { brightness: number },
  ) => {
    const result = fakeMat(mat.source);
    return Object.assign(result, {
      adjusted: `${mat.source}+b${a.brightness}`,
    });
  },
}));
vi.mock("./screenEnhance", () => ({
  enhanceForScreen: (
    _cv: unknown,
    mat: unknown,
    _side: number,
    _options: unknown,
    plan: string,
  ) => Object.assign(engine.enhance!(mat) as object, { plan }),
  screenLongSide: () => 1920,
}));
vi.mock("./enhancementPlanning", () => ({
  planInWorker: (mat: { source: string }) =>
    new Promise((resolve, reject) =>
      engine.workerPlans.push({ source: mat.source, resolve, reject }),
    ),
}));
vi.mock("./toneEnhance", () => ({
  DEFAULT_AUTO_ENHANCE_OPTIONS: {},
  planEnhancement: (_cv: unknown, mat: { source: string }) => {
    engine.plans.push(mat.source);
    return `plan(${mat.source})`;
  },
}));

const PHOTO: EditorPhoto = { id: "p1", dataUrl: "data:a" };
const SETTINGS = { brightness: 0 };

function setup(photo: EditorPhoto | null = PHOTO) {
  const onAdjustmentsChange = vi.fn();
  const onError = vi.fn();
  const onAutoEnhanceChange = vi.fn();
  const hook = renderHook(
    ({ p }) =>
      useImageProcessing(
        p,
        onAdjustmentsChange,
        SETTINGS,
        null,
        null,
        0,
        onError,
        onAutoEnhanceChange,
      ),
    { initialProps: { p: photo } },
  );
  return { hook, onAdjustmentsChange, onError, onAutoEnhanceChange };
}

const settle = async (index: number, result: PreviewResult) => {
  await act(async () => engine.loads[index].settle(result));
};
const tick = (ms: number) =>
  act(async () => void (await vi.advanceTimersByTimeAsync(ms)));
// Auto Enhance waits for a paint before its work; the fake clock has to pass it.
const enhance = (hook: {
  result: { current: { autoEnhance: () => Promise<void> } };
}) =>
  act(async () => {
    const done = hook.result.current.autoEnhance();
    await vi.advanceTimersByTimeAsync(50);
    await done;
  });
// Brightness alone, as the canvas passes the print settings' values.
const adjuster =
  (hook: {
    result: {
      current: { applyAdjustments: (a: ImageAdjustments) => void };
    };
  }) =>
  (brightness: number) =>
    act(() =>
      hook.result.current.applyAdjustments({
        brightness,
        contrast: 0,
        saturation: 0,
      }),
    );
const libraryReady = () => act(async () => engine.ready!.resolve());

beforeEach(() => {
  vi.useFakeTimers();
  engine.ready = null;
  engine.available = true;
  engine.loads = [];
  engine.mats = [];
  engine.elementFails = false;
  engine.enhance = null;
  engine.plans = [];
  engine.workerPlans = [];
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
  vi.spyOn(console, "error").mockImplementation(() => undefined);
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("loading the screen image", () => {
  it("loads nothing without a photo", async () => {
    const { hook } = setup(null);
    await tick(10_000);
    expect(engine.loads).toHaveLength(0);
    expect(hook.result.current).toMatchObject({
      isImageLibraryReady: false,
      isProcessing: false,
      processedImageUrl: null,
      originalImageUrl: null,
      isAutoEnhanced: false,
    });
  });

  it("tries four times, at 0, 1, 3 and 6 s, then reports the loader's text", async () => {
    const { onError } = setup({ id: "p1" });
    const failure = { success: false, error: "No valid image data available" };
    const started: number[] = [];
    for (const wait of [0, 1000, 2000, 3000]) {
      await tick(wait);
      started.push(engine.loads.length);
      await settle(engine.loads.length - 1, failure);
    }
    expect(started).toEqual([1, 2, 3, 4]);
    await tick(10_000);
    expect(engine.loads).toHaveLength(4);
    expect(onError).toHaveBeenCalledTimes(1);
    expect(onError).toHaveBeenCalledWith(
      "No valid image data available",
      "load",
    );
  });

  it("reports a corrupted image at once, without retrying", async () => {
    const { hook, onError } = setup();
    await settle(0, {
      success: false,
      error: "Image data is corrupted or in an unsupported format",
    });
    expect(onError).toHaveBeenCalledWith(
      "Image data is corrupted or in an unsupported format",
      "invalid",
    );
    expect(hook.result.current.isProcessing).toBe(false);
    await tick(10_000);
    expect(engine.loads).toHaveLength(1);
  });

  it("reports a thrown failure after the last attempt", async () => {
    engine.elementFails = true;
    const { onError } = setup();
    await libraryReady();
    for (let i = 0; i < 4; i++) {
      await settle(engine.loads.length - 1, {
        success: true,
        imageUrl: "data:a",
      });
      await tick(1000 * (i + 1));
    }
    expect(onError).toHaveBeenCalledWith(
      "Image loading failed after multiple attempts: decode failed. Please try again.",
      "load",
    );
  });

  it("shows the photo undecoded before the library is ready and decodes it once it is", async () => {
    const { hook } = setup();
    await settle(0, { success: true, imageUrl: "data:a" });
    expect(hook.result.current.processedImageUrl).toBe("data:a");
    expect(engine.mats).toHaveLength(0);
    await libraryReady();
    expect(hook.result.current.isImageLibraryReady).toBe(true);
    expect(engine.loads).toHaveLength(2);
    await settle(1, { success: true, imageUrl: "data:a" });
    expect(engine.mats.map((m) => m.source)).toEqual(["data:a"]);
    expect(hook.result.current).toMatchObject({
      processedImageUrl: "data:a",
      originalImageUrl: "data:a",
      isProcessing: false,
    });
  });

  it("keeps isImageLibraryReady false after a failed library load", async () => {
    const { hook } = setup();
    await act(async () =>
      engine.ready!.reject(new Error("Image Library loading timeout")),
    );
    await settle(0, { success: true, imageUrl: "data:a" });
    expect(hook.result.current.isImageLibraryReady).toBe(false);
    expect(engine.mats).toHaveLength(0);
  });
});

describe("the load generation", () => {
  it("does not let an older load that finishes later overwrite a newer one", async () => {
    const { hook } = setup();
    hook.rerender({ p: { id: "p1", dataUrl: "data:b" } });
    expect(engine.loads).toHaveLength(2);
    await settle(1, { success: true, imageUrl: "data:b" });
    await settle(0, { success: true, imageUrl: "data:a" });
    expect(hook.result.current.processedImageUrl).toBe("data:b");
    expect(hook.result.current.originalImageUrl).toBe("data:b");
  });

  it("neither runs nor reports the retry of a superseded load", async () => {
    const { hook, onError } = setup({ id: "p1" });
    await settle(0, { success: false, error: "No valid image data available" });
    hook.rerender({ p: { id: "p1", dataUrl: "data:c" } });
    await settle(1, { success: true, imageUrl: "data:c" });
    await tick(10_000);
    expect(engine.loads).toHaveLength(2);
    expect(onError).not.toHaveBeenCalled();
    expect(hook.result.current.isProcessing).toBe(false);
  });

  it("stops retrying when the hook goes away", async () => {
    const { hook, onError } = setup({ id: "p1" });
    await settle(0, {
      success: false,
      error: "Mat Width is too large for the selected Frame Size",
    });
    hook.unmount();
    await tick(10_000);
    expect(engine.loads).toHaveLength(1);
    expect(onError).not.toHaveBeenCalled();
  });
});

describe("adjustments and enhancement", () => {
  async function decodedHook() {
    const parts = setup();
    await libraryReady();
    await settle(engine.loads.length - 1, {
      success: true,
      imageUrl: "data:a",
    });
    return parts;
  }

  it("does nothing before the photo is decoded", async () => {
    const { hook, onAdjustmentsChange } = setup();
    await settle(0, { success: true, imageUrl: "data:a" });
    act(() =>
      hook.result.current.applyAdjustments({
        brightness: 10,
        contrast: 0,
        saturation: 0,
      }),
    );
    expect(onAdjustmentsChange).not.toHaveBeenCalled();
    expect(hook.result.current.processedImageUrl).toBe("data:a");
  });

  it("adjusts from the loaded image, never accumulating, and releases its Mats", async () => {
    const { hook, onAdjustmentsChange } = await decodedHook();
    act(() =>
      hook.result.current.applyAdjustments({
        brightness: 10,
        contrast: 0,
        saturation: 0,
      }),
    );
    act(() =>
      hook.result.current.applyAdjustments({
        brightness: 20,
        contrast: 0,
        saturation: 0,
      }),
    );
    expect(hook.result.current.processedImageUrl).toBe("jpeg(data:a+b20)");
    expect(onAdjustmentsChange).toHaveBeenLastCalledWith({
      brightness: 20,
      contrast: 0,
      saturation: 0,
    });
    expect(engine.mats.filter((m) => !m.deleted)).toHaveLength(1);
  });

  it("brings the last adjustments asked for during a load onto the newly loaded image", async () => {
    const { hook } = await decodedHook();
    hook.rerender({ p: { id: "p1", dataUrl: "data:b" } });
    act(() =>
      hook.result.current.applyAdjustments({
        brightness: 5,
        contrast: 0,
        saturation: 0,
      }),
    );
    act(() =>
      hook.result.current.applyAdjustments({
        brightness: 7,
        contrast: 0,
        saturation: 0,
      }),
    );
    await settle(engine.loads.length - 1, {
      success: true,
      imageUrl: "data:b",
    });
    expect(hook.result.current.processedImageUrl).toBe("jpeg(data:b+b7)");
  });

  it("enhances under the user's adjustments, keeps them, and Restore brings them back", async () => {
    engine.enhance = (mat) =>
      fakeMat(`enhanced(${(mat as { source: string }).source})`);
    const { hook, onAdjustmentsChange, onAutoEnhanceChange } =
      await decodedHook();
    const adjust = adjuster(hook);
    adjust(3);
    onAdjustmentsChange.mockClear();
    await enhance(hook);
    expect(hook.result.current).toMatchObject({
      processedImageUrl: "jpeg(enhanced(data:a)+b3)",
      isAutoEnhanced: true,
      isProcessing: false,
    });
    expect(onAdjustmentsChange).not.toHaveBeenCalled();
    expect(onAutoEnhanceChange).toHaveBeenLastCalledWith(true);
    adjust(5);
    expect(hook.result.current).toMatchObject({
      processedImageUrl: "jpeg(enhanced(data:a)+b5)",
      isAutoEnhanced: true,
    });
    act(() => hook.result.current.restoreAutoEnhance());
    expect(hook.result.current).toMatchObject({
      processedImageUrl: "jpeg(data:a+b5)",
      isAutoEnhanced: false,
    });
    expect(onAutoEnhanceChange).toHaveBeenLastCalledWith(false);
    expect(onAutoEnhanceChange).toHaveBeenCalledTimes(2);
  });

  const enhancedWithPlan = () => {
    const made: object[] = [];
    engine.enhance = (mat) => {
      const result = fakeMat(`enhanced(${(mat as { source: string }).source})`);
      made.push(result);
      return result;
    };
    return made;
  };

  // The worker's plan is asked once the picture has shown; the page plans only what the worker
  // has not delivered when Auto Enhance is pressed.
  it.each([
    ["delivered before Auto Enhance", "before", "worker plan", []],
    ["delivered after Auto Enhance", "after", "plan(data:a)", ["data:a"]],
    ["failed", "fails", "plan(data:a)", ["data:a"]],
  ])(
    "plans in the worker once the picture has shown: %s",
    async (_name, when, plan, pagePlans) => {
      const made = enhancedWithPlan();
      const { hook } = await decodedHook();
      await tick(PLAN_DELAY_MS - 1);
      expect(engine.workerPlans).toEqual([]);
      await tick(1);
      expect(engine.workerPlans.map(({ source }) => source)).toEqual([
        "data:a",
      ]);
      const [asked] = engine.workerPlans;
      if (when === "before") asked.resolve("worker plan");
      if (when === "fails") asked.reject(new Error("Web Worker error"));
      await enhance(hook);
      if (when === "after") asked.resolve("worker plan");
      await enhance(hook);
      expect(made).toMatchObject([{ plan }, { plan }]);
      expect(engine.plans).toEqual(pagePlans);
      expect(hook.result.current.isAutoEnhanced).toBe(true);
    },
  );

  // The photo cropped once its picture has been planned: a new picture loads in its place.
  const replacePicture = async (hook: {
    rerender: (props: { p: EditorPhoto }) => void;
  }) => {
    hook.rerender({ p: { id: "p1", dataUrl: "data:cropped" } });
    await settle(engine.loads.length - 1, {
      success: true,
      imageUrl: "data:cropped",
    });
  };

  it("plans a newly loaded picture afresh, and never by a plan made for the one before", async () => {
    const made = enhancedWithPlan();
    const { hook } = await decodedHook();
    await tick(PLAN_DELAY_MS);
    await replacePicture(hook);
    engine.workerPlans[0].resolve("plan of the picture before");
    await enhance(hook);
    expect(engine.plans).toEqual(["data:cropped"]);
    expect(made).toMatchObject([{ plan: "plan(data:cropped)" }]);
  });

  it("warns of a failed plan only while its picture is still shown", async () => {
    const planningWarnings = () =>
      vi
        .mocked(console.warn)
        .mock.calls.filter(
          ([text]) => text === "Auto Enhance: planning failed:",
        );
    await decodedHook();
    await tick(PLAN_DELAY_MS);
    await act(async () => engine.workerPlans[0].reject(new Error("gone")));
    expect(planningWarnings()).toHaveLength(1);

    const { hook } = await decodedHook();
    await tick(PLAN_DELAY_MS);
    await replacePicture(hook);
    await act(async () =>
      engine.workerPlans[1].reject(
        new Error("Mat object is invalid or deleted"),
      ),
    );
    expect(planningWarnings()).toHaveLength(1);
  });

  it("restores the loaded image itself when no adjustments were made", async () => {
    engine.enhance = (mat) =>
      fakeMat(`enhanced(${(mat as { source: string }).source})`);
    const { hook } = await decodedHook();
    await enhance(hook);
    expect(hook.result.current.processedImageUrl).toBe(
      "jpeg(enhanced(data:a))",
    );
    act(() => hook.result.current.restoreAutoEnhance());
    expect(hook.result.current.processedImageUrl).toBe("data:a");
  });

  it("reports the enhancement gone when a new picture loads", async () => {
    engine.enhance = (mat) =>
      fakeMat(`enhanced(${(mat as { source: string }).source})`);
    const { hook, onAutoEnhanceChange } = await decodedHook();
    await enhance(hook);
    hook.rerender({ p: { id: "p1", dataUrl: "data:cropped" } });
    await settle(engine.loads.length - 1, {
      success: true,
      imageUrl: "data:cropped",
    });
    expect(hook.result.current.isAutoEnhanced).toBe(false);
    expect(onAutoEnhanceChange.mock.calls).toEqual([[true], [false]]);
  });

  it("Reset after Auto Enhance and adjustments shows the unedited photo, loaded afresh though its data URL is the same", async () => {
    engine.enhance = (mat) =>
      fakeMat(`enhanced(${(mat as { source: string }).source})`);
    const { hook, onAutoEnhanceChange } = await decodedHook();
    const adjust = adjuster(hook);
    adjust(3);
    await enhance(hook);
    const loadsBefore = engine.loads.length;
    act(() => hook.result.current.resetEdits());
    // The home page's reset hands back the photo with the very same data URL.
    hook.rerender({ p: { id: "p1", dataUrl: "data:a" } });
    expect(engine.loads).toHaveLength(loadsBefore + 1);
    expect(hook.result.current.adjustmentBaseUrl()).toBeNull();
    await settle(engine.loads.length - 1, {
      success: true,
      imageUrl: "data:a",
    });
    expect(hook.result.current).toMatchObject({
      processedImageUrl: "data:a",
      isAutoEnhanced: false,
    });
    expect(onAutoEnhanceChange).toHaveBeenLastCalledWith(false);
    // The canvas then applies the zeroed adjustments: to the photo, not the enhancement.
    adjust(0);
    expect(hook.result.current.processedImageUrl).toBe("jpeg(data:a+b0)");
  });

  it("offers the enhanced picture as the adjustments' base while Auto Enhance is on", async () => {
    engine.enhance = (mat) =>
      fakeMat(`enhanced(${(mat as { source: string }).source})`);
    const { hook } = await decodedHook();
    expect(hook.result.current.adjustmentBaseUrl()).toBeNull();
    await enhance(hook);
    expect(hook.result.current.adjustmentBaseUrl()).toBe(
      "jpeg(enhanced(data:a))",
    );
    act(() => hook.result.current.restoreAutoEnhance());
    expect(hook.result.current.adjustmentBaseUrl()).toBeNull();
  });

  it("reports a failed enhancement", async () => {
    engine.enhance = () => {
      throw new Error("out of memory");
    };
    const { hook, onError } = await decodedHook();
    await enhance(hook);
    expect(onError).toHaveBeenCalledWith(
      "Auto enhancement failed. Please try again or use manual adjustments.",
      "enhancement",
    );
    expect(hook.result.current.isProcessing).toBe(false);
  });

  it("ends silently with a warning when the library is not available", async () => {
    const { hook, onError } = await decodedHook();
    engine.available = false;
    await enhance(hook);
    expect(console.warn).toHaveBeenCalledWith(
      "Auto Enhance: Image Library not ready, cannot enhance image",
    );
    expect(onError).not.toHaveBeenCalled();
  });

  it("restoreAutoEnhance before any load changes nothing", () => {
    const { hook } = setup(null);
    act(() => hook.result.current.restoreAutoEnhance());
    expect(hook.result.current.processedImageUrl).toBeNull();
  });

  it("releases the decoded copy when the hook goes away", async () => {
    const { hook } = await decodedHook();
    hook.unmount();
    expect(engine.mats.every((m) => m.deleted)).toBe(true);
  });
});
