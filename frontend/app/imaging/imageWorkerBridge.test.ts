import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { WORKER_RUNTIME } from "./workerMessages";

class FakeWorker {
  static instances: FakeWorker[] = [];
  static failNext = false;
  posted: unknown[] = [];
  // The bridge's first messages, which start the worker's runtime.
  runtimeStarts: unknown[] = [];
  terminated = false;
  onmessage: ((event: { data: unknown }) => void) | null = null;
  onerror: ((event: unknown) => void) | null = null;
  constructor(public url: URL | string) {
    if (FakeWorker.failNext) {
      FakeWorker.failNext = false;
      throw new Error("no workers here");
    }
    FakeWorker.instances.push(this);
  }
  postMessage(message: { type?: string }) {
    if (message.type === WORKER_RUNTIME) this.runtimeStarts.push(message);
    else this.posted.push(message);
  }
  terminate() {
    this.terminated = true;
  }
  reply(data: unknown) {
    this.onmessage?.({ data });
  }
}

async function freshBridge() {
  vi.resetModules();
  return import("./imageWorkerBridge");
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date("2026-01-02T03:04:05.678Z"));
  FakeWorker.instances = [];
  vi.stubGlobal("Worker", FakeWorker);
  vi.spyOn(console, "error").mockImplementation(() => undefined);
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const outcome = (promise: Promise<unknown>) =>
  promise.then(
    (value) => ({ value }),
    (error: Error) => ({ error: error.message }),
  );

type Bridge = Awaited<ReturnType<typeof freshBridge>>;

async function readyBridge() {
  const bridge = await freshBridge();
  const init = bridge.initImageWorker();
  await vi.advanceTimersByTimeAsync(100);
  await init;
  return { bridge, worker: FakeWorker.instances[0], NOW: Date.now() };
}

// A request after the worker was ended starts a new one, ready 100 ms later.
async function expectSecondWorker(bridge: Bridge) {
  const again = bridge.initImageWorker();
  expect(FakeWorker.instances).toHaveLength(2);
  await vi.advanceTimersByTimeAsync(100);
  await again;
}

describe("creating the worker", () => {
  it.each([
    ["hands the page's compiled runtime over at once", true],
    [
      "tells the worker to compile its own runtime when the page has none",
      false,
    ],
  ])("%s", async (_case, pageHasRuntime) => {
    const module = pageHasRuntime
      ? new WebAssembly.Module(
          new Uint8Array([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]),
        )
      : null;
    const bridge = await freshBridge();
    // The bridge's own copy of the library module, loaded afresh with it.
    const library = await import("./imageLibrary");
    vi.spyOn(library, "compiledImageLibrary").mockReturnValue(module);
    void bridge.initImageWorker();
    expect(FakeWorker.instances[0].runtimeStarts).toEqual([
      { type: WORKER_RUNTIME, data: { module }, id: "runtime" },
    ]);
  });

  it("is not ready until 100 ms after creation", async () => {
    const bridge = await freshBridge();
    const init = bridge.initImageWorker();
    expect(FakeWorker.instances).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(99);
    expect(
      await outcome(bridge.postWorkerRequest("enhance", { src: "data:x" })),
    ).toEqual({ error: "Web Worker not ready" });
    await vi.advanceTimersByTimeAsync(1);
    await expect(init).resolves.toBeUndefined();
    await bridge.initImageWorker();
    expect(FakeWorker.instances).toHaveLength(1);
    expect(String(FakeWorker.instances[0].url)).toMatch(/imageWorker/);
  });

  it("makes a caller wait for the worker that is still starting", async () => {
    const bridge = await freshBridge();
    void bridge.initImageWorker();
    let ready = false;
    void bridge.initImageWorker().then(() => (ready = true));
    await vi.advanceTimersByTimeAsync(99);
    expect(ready).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(ready).toBe(true);
    expect(FakeWorker.instances).toHaveLength(1);
  });

  it("rejects and logs when the worker cannot be created", async () => {
    const bridge = await freshBridge();
    FakeWorker.failNext = true;
    await expect(bridge.initImageWorker()).rejects.toThrow("no workers here");
    expect(console.error).toHaveBeenCalledWith(
      "Failed to initialize Web Worker:",
      expect.any(Error),
    );
    expect(await outcome(bridge.postWorkerRequest("enhance", {}))).toEqual({
      error: "Web Worker not ready",
    });
  });
});

describe("requests and replies", () => {
  it("numbers requests from 1 and resolves a success reply by its id", async () => {
    const { bridge, worker, NOW } = await readyBridge();
    const first = bridge.postWorkerRequest("enhance", {
      src: "data:image/png;base64,AA",
      options: { sharpen: true },
    });
    const second = bridge.postWorkerRequest("enhance", { src: "data:b" });
    expect(worker.posted).toEqual([
      {
        type: "enhance",
        data: { src: "data:image/png;base64,AA", options: { sharpen: true } },
        id: `req_${NOW}_1`,
      },
      { type: "enhance", data: { src: "data:b" }, id: `req_${NOW}_2` },
    ]);
    worker.reply({
      type: "success",
      data: "data:image/png;base64,BB",
      id: `req_${NOW}_2`,
    });
    worker.reply({ type: "error", error: "broken", id: `req_${NOW}_1` });
    expect(await outcome(second)).toEqual({
      value: "data:image/png;base64,BB",
    });
    expect(await outcome(first)).toEqual({ error: "broken" });
  });

  it("removes an answered request, so its timer and a second reply do nothing", async () => {
    const { bridge, worker, NOW } = await readyBridge();
    const request = outcome(
      bridge.postWorkerRequest("enhance", { src: "data:a" }),
    );
    worker.reply({ type: "error", error: "bad image", id: `req_${NOW}_1` });
    worker.reply({ type: "success", data: "late", id: `req_${NOW}_1` });
    await vi.advanceTimersByTimeAsync(30_000);
    expect(await request).toEqual({ error: "bad image" });
    expect(worker.terminated).toBe(false);
  });

  it("times out after 30 s, ends the worker and ignores the late reply", async () => {
    const { bridge, worker, NOW } = await readyBridge();
    const request = outcome(
      bridge.postWorkerRequest("enhance", { src: "data:a" }),
    );
    await vi.advanceTimersByTimeAsync(29_999);
    expect(worker.terminated).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(await request).toEqual({ error: "Worker request timeout" });
    expect(worker.terminated).toBe(true);
    worker.reply({ type: "success", data: "late", id: `req_${NOW}_1` });
    expect(await outcome(bridge.postWorkerRequest("enhance", {}))).toEqual({
      error: "Web Worker not ready",
    });
    await expectSecondWorker(bridge);
  });

  it("rejects waiting requests at once on the worker's error event and replaces the worker", async () => {
    const { bridge, worker } = await readyBridge();
    const waiting = [1, 2].map(() =>
      outcome(bridge.postWorkerRequest("enhance", { src: "data:a" })),
    );
    worker.onerror?.({ message: "script error" });
    expect(await Promise.all(waiting)).toEqual([
      { error: "Web Worker error" },
      { error: "Web Worker error" },
    ]);
    expect(worker.terminated).toBe(true);
    expect(console.error).toHaveBeenCalledWith("Web Worker error:", {
      message: "script error",
    });
    const again = bridge.initImageWorker();
    expect(FakeWorker.instances).toHaveLength(2);
    let settled = false;
    void again.then(() => (settled = true));
    await vi.advanceTimersByTimeAsync(99);
    expect(settled).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(settled).toBe(true);
  });

  it("rejects the creation that is still waiting when the worker fails", async () => {
    const bridge = await freshBridge();
    const init = outcome(bridge.initImageWorker());
    FakeWorker.instances[0].onerror?.({});
    expect(await init).toEqual({ error: "Web Worker error" });
  });

  it("fails a request whose message cannot be posted without ending the worker", async () => {
    const { bridge, worker } = await readyBridge();
    worker.postMessage = () => {
      throw new Error("DataCloneError");
    };
    const request = outcome(bridge.postWorkerRequest("enhance", {}));
    expect(await request).toEqual({ error: "DataCloneError" });
    await vi.advanceTimersByTimeAsync(30_000);
    expect(worker.terminated).toBe(false);
  });

  it("posts nothing when the image cannot be turned into a data URL", async () => {
    const { bridge, worker } = await readyBridge();
    const broken = { cols: 4, rows: 4, isDeleted: () => true };
    const result = await outcome(
      bridge.postWorkerRequest("enhance", { src: broken }),
    );
    expect(result).toEqual({
      error: expect.stringMatching(/not ready|invalid/),
    });
    expect(worker.posted).toEqual([]);
    expect(console.error).toHaveBeenCalledWith(
      "Failed to convert Mat to dataURL for worker:",
      expect.any(Error),
    );
  });
});

describe("ending the worker after a job", () => {
  it("ends an idle worker at once, and the next request needs a new one", async () => {
    const { bridge, worker } = await readyBridge();
    bridge.endImageWorker();
    expect(worker.terminated).toBe(true);
    expect(await outcome(bridge.postWorkerRequest("enhance", {}))).toEqual({
      error: "Web Worker not ready",
    });
    await expectSecondWorker(bridge);
  });

  it("lets a waiting request finish and ends the worker with its answer", async () => {
    const { bridge, worker, NOW } = await readyBridge();
    const first = outcome(bridge.postWorkerRequest("enhance", { src: "a" }));
    const second = outcome(bridge.postWorkerRequest("enhance", { src: "b" }));
    bridge.endImageWorker();
    worker.reply({ type: "success", data: "A", id: `req_${NOW}_1` });
    expect(worker.terminated).toBe(false);
    worker.reply({ type: "error", error: "bad", id: `req_${NOW}_2` });
    expect(worker.terminated).toBe(true);
    expect([await first, await second]).toEqual([
      { value: "A" },
      { error: "bad" },
    ]);
  });

  it("does nothing without a worker", async () => {
    const bridge = await freshBridge();
    bridge.endImageWorker();
    expect(FakeWorker.instances).toHaveLength(0);
  });
});

describe("keeping the worker warm after a job", () => {
  const IDLE_MS = 20_000;

  it("ends the worker once it has had nothing to answer for the idle time", async () => {
    const { bridge, worker } = await readyBridge();
    bridge.endImageWorker(IDLE_MS);
    await vi.advanceTimersByTimeAsync(IDLE_MS - 1);
    expect(worker.terminated).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(worker.terminated).toBe(true);
    await expectSecondWorker(bridge);
  });

  it("counts the idle time from the answer of the last request", async () => {
    const { bridge, worker, NOW } = await readyBridge();
    const waiting = outcome(bridge.postWorkerRequest("enhance", { src: "a" }));
    bridge.endImageWorker(IDLE_MS);
    await vi.advanceTimersByTimeAsync(IDLE_MS);
    worker.reply({ type: "success", data: "A", id: `req_${NOW}_1` });
    expect(await waiting).toEqual({ value: "A" });
    await vi.advanceTimersByTimeAsync(IDLE_MS / 2);
    // A later job's request is answered by the same worker and restarts the idle time.
    const next = outcome(bridge.postWorkerRequest("enhance", { src: "b" }));
    await vi.advanceTimersByTimeAsync(IDLE_MS);
    expect(worker.terminated).toBe(false);
    const { id } = worker.posted[1] as { id: string };
    worker.reply({ type: "success", data: "B", id });
    expect(await next).toEqual({ value: "B" });
    await vi.advanceTimersByTimeAsync(IDLE_MS - 1);
    expect(worker.terminated).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(worker.terminated).toBe(true);
    expect(FakeWorker.instances).toHaveLength(1);
  });

  it("ends a warm worker at once when told to without an idle time", async () => {
    const { bridge, worker } = await readyBridge();
    bridge.endImageWorker(IDLE_MS);
    bridge.endImageWorker();
    expect(worker.terminated).toBe(true);
  });
});
