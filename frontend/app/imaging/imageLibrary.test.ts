import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

type Settle = {
  resolve: (runtime: unknown) => void;
  reject: (error: unknown) => void;
};
let imports = 0;
let pending: Settle | null = null;

// The runtime's module: each load takes its default export, held back until the test
// settles it.
vi.mock("./openCvRuntime", () => ({
  get default() {
    imports += 1;
    return new Promise((resolve, reject) => {
      pending = { resolve, reject };
    });
  },
}));

const usable = { imread: () => undefined, Mat: function Mat() {} };

async function freshLoader() {
  vi.resetModules();
  return import("./imageLibrary");
}

beforeEach(() => {
  vi.useFakeTimers();
  imports = 0;
  pending = null;
  (globalThis as { cv?: unknown }).cv = undefined;
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  (globalThis as { cv?: unknown }).cv = undefined;
});

const flush = () => vi.advanceTimersByTimeAsync(0);

describe("image runtime loading", () => {
  it("shares one import between callers and resolves them together", async () => {
    const lib = await freshLoader();
    const first = lib.ensureImageLibraryLoaded();
    const second = lib.loadImageLibrary();
    expect(second).toBe(first);
    await flush();
    expect(lib.isImageLibraryAvailable()).toBe(false);
    pending!.resolve(usable);
    await expect(Promise.all([first, second])).resolves.toEqual([
      undefined,
      undefined,
    ]);
    expect(imports).toBe(1);
    expect(globalThis.cv).toBe(usable);
    expect(lib.isImageLibraryAvailable()).toBe(true);
  });

  it("resolves at once once loaded, without the shared promise", async () => {
    const lib = await freshLoader();
    const load = lib.ensureImageLibraryLoaded();
    await flush();
    pending!.resolve(usable);
    await load;
    expect(lib.ensureImageLibraryLoaded()).not.toBe(load);
    await expect(lib.ensureImageLibraryLoaded()).resolves.toBeUndefined();
  });

  it("rejects every waiter with the timeout after 30 s, not before", async () => {
    const lib = await freshLoader();
    const outcomes: string[] = [];
    for (let i = 0; i < 2; i++) {
      lib
        .ensureImageLibraryLoaded()
        .catch((error: Error) => outcomes.push(error.message));
    }
    await vi.advanceTimersByTimeAsync(29_999);
    expect(outcomes).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(outcomes).toEqual([
      "Image Library loading timeout",
      "Image Library loading timeout",
    ]);
  });

  it("after a timeout, a late import still sets the global and the loaded flag", async () => {
    const lib = await freshLoader();
    const first = lib
      .ensureImageLibraryLoaded()
      .catch((error: Error) => error.message);
    await vi.advanceTimersByTimeAsync(30_000);
    expect(await first).toBe("Image Library loading timeout");
    expect(lib.isImageLibraryAvailable()).toBe(false);
    await expect(lib.ensureImageLibraryLoaded()).rejects.toThrow(
      "Image Library loading timeout",
    );
    pending!.resolve(usable);
    await flush();
    expect(lib.isImageLibraryAvailable()).toBe(true);
    await expect(lib.ensureImageLibraryLoaded()).resolves.toBeUndefined();
    expect(imports).toBe(1);
  });

  it("keeps a failed import failed, with no second attempt", async () => {
    const lib = await freshLoader();
    const first = lib.ensureImageLibraryLoaded();
    await flush();
    pending!.reject(new Error("network"));
    await expect(first).rejects.toThrow(
      "Image Library not available through any method",
    );
    await expect(lib.ensureImageLibraryLoaded()).rejects.toThrow(
      "Image Library not available through any method",
    );
    expect(imports).toBe(1);
    expect(console.warn).toHaveBeenCalledWith(
      "Failed to import OpenCV directly, trying alternative method:",
      expect.any(Error),
    );
    expect(console.error).toHaveBeenCalledWith(
      "Failed to load Image Library:",
      expect.any(Error),
    );
  });

  it.each([
    ["without imread", { Mat: function Mat() {} }],
    ["without Mat", { imread: () => undefined }],
  ])("refuses a runtime %s", async (_name, runtime) => {
    const lib = await freshLoader();
    const load = lib.ensureImageLibraryLoaded();
    await flush();
    pending!.resolve(runtime);
    await expect(load).rejects.toThrow(
      "Image Library core functions are not available after initialization",
    );
    expect(globalThis.cv).toBe(runtime);
    expect(lib.isImageLibraryAvailable()).toBe(false);
  });

  it("starts the load from the background timer 100 ms after start-up", async () => {
    await freshLoader();
    const { scheduleBackgroundLoad } = await import("./imageLibraryStartup");
    scheduleBackgroundLoad();
    await vi.advanceTimersByTimeAsync(99);
    expect(imports).toBe(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(imports).toBe(1);
    pending!.reject(new Error("broken"));
    await flush();
    expect(console.error).toHaveBeenCalledWith(
      "Image Library background initialization failed:",
      expect.any(Error),
    );
  });
});
