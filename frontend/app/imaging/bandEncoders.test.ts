// @vitest-environment node
// The page's encode workers: how many a machine's cores give, each band's answer taken as that
// band's however the workers answer, and a worker that fails or has ended failing its bands, so
// that the page is encoded whole.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { BANDS_FAILED, encodedPage, type PageBand } from "../print/pageBands";
import {
  bandEncoderCount,
  bandEncoderLanes,
  endBandEncoders,
  startBandEncoders,
} from "./bandEncoders";

// A worker that keeps what it is sent until the test answers it.
class FakeWorker {
  sent: { id: string; band: { firstMcuRow: number } }[] = [];
  transferred: unknown[] = [];
  terminated = false;
  onmessage: ((event: { data: unknown }) => void) | null = null;
  onerror: ((event: unknown) => void) | null = null;

  postMessage(message: FakeWorker["sent"][number], transfer: unknown[]) {
    this.sent.push(message);
    this.transferred.push(...transfer);
  }
  terminate() {
    this.terminated = true;
  }
  answer(index: number, data: unknown) {
    const { id } = this.sent[index];
    this.onmessage?.({ data: { type: "success", data, id } });
  }
  refuse(index: number, error: string) {
    const { id } = this.sent[index];
    this.onmessage?.({ data: { type: "error", error, id } });
  }
  fail(message: string) {
    this.onerror?.({ message, preventDefault: () => undefined });
  }
}

const bitmap = () => ({ close: vi.fn() }) as unknown as ImageBitmap;
const band = (index: number): PageBand => ({
  index,
  top: index * 256,
  rows: 256,
});
const turn = () => new Promise<void>((resolve) => setImmediate(resolve));

let workers: FakeWorker[];
function startWorkers(cores: number) {
  startBandEncoders(cores, () => {
    const worker = new FakeWorker();
    workers.push(worker);
    return worker as unknown as Worker;
  });
}

beforeEach(() => {
  workers = [];
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
});
afterEach(() => {
  endBandEncoders();
  vi.restoreAllMocks();
});

describe("the page's encode workers", () => {
  it.each([
    ["one core", 1, 1],
    ["two cores", 2, 1],
    ["four cores", 4, 2],
    ["eight cores", 8, 4],
    ["sixteen cores", 16, 4],
    ["cores not told", undefined, 1],
  ])("%s: %s cores give %s", (_name, cores, count) => {
    expect(bandEncoderCount(cores)).toBe(count);
  });

  it("starts only the workers missing, each with two lanes", () => {
    startWorkers(4);
    startWorkers(4);
    expect(workers).toHaveLength(2);
    expect(bandEncoderLanes(0.95)).toHaveLength(4);
  });

  it("sends each band's pixels over with its first block row, and takes each answer as its own band's", async () => {
    startWorkers(3);
    const [lane, sameWorker] = bandEncoderLanes(0.9);
    const pictures = [bitmap(), bitmap()];
    const first = lane(pictures[0], band(1));
    const second = sameWorker(pictures[1], band(2));
    const [worker] = workers;
    expect(worker.sent.map(({ band }) => band)).toEqual([
      { bitmap: pictures[0], firstMcuRow: 16, quality: 0.9 },
      { bitmap: pictures[1], firstMcuRow: 32, quality: 0.9 },
    ]);
    expect(worker.transferred).toEqual(pictures);
    worker.answer(1, "scan of band 2");
    worker.answer(0, "scan of band 1");
    expect(await Promise.all([first, second])).toEqual([
      "scan of band 1",
      "scan of band 2",
    ]);
  });

  it("fails a band that the worker could not encode", async () => {
    startWorkers(3);
    const [lane] = bandEncoderLanes(0.95);
    const encoded = lane(bitmap(), band(0));
    workers[0].refuse(0, "The band did not encode");
    await expect(encoded).rejects.toThrow("The band did not encode");
  });

  it("ends a worker that fails, with every band it had, and sends it no more", async () => {
    startWorkers(3);
    const [lane, sameWorker] = bandEncoderLanes(0.95);
    const waiting = [lane(bitmap(), band(0)), sameWorker(bitmap(), band(1))];
    workers[0].fail("out of memory");
    for (const encoded of waiting)
      await expect(encoded).rejects.toThrow(
        "Band encoder failed: out of memory",
      );
    expect(workers[0].terminated).toBe(true);
    expect(bandEncoderLanes(0.95)).toEqual([]);
    // A lane taken before the worker failed closes the band it is given.
    const late = bitmap();
    await expect(lane(late, band(2))).rejects.toThrow("Band encoder ended");
    expect(late.close).toHaveBeenCalled();
    expect(workers[0].sent).toHaveLength(2);
  });

  it("has the page encoded whole when a worker fails while its bands are on their way", async () => {
    startWorkers(4);
    const whole = new Uint8Array([1]);
    const page = encodedPage({
      height: 2000,
      draw: bitmap,
      lanes: () => bandEncoderLanes(0.95),
      join: () => new Uint8Array([2]),
      whole: async () => whole,
    });
    // Four lanes: the first worker's two bands fail with it, the other's two are encoded, and
    // no band is sent after the failure.
    workers[0].fail("crashed");
    await turn();
    workers[1].answer(0, "scan");
    workers[1].answer(1, "scan");
    expect(await page).toBe(whole);
    expect(workers[1].sent).toHaveLength(2);
    expect(vi.mocked(console.warn).mock.calls[0][0]).toBe(BANDS_FAILED);
  });
});
