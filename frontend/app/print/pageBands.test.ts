// @vitest-environment node
// The printed page's bands: whole blocks of the encoder's rows but the last, drawn in page order
// no faster than the lanes take them, joined in page order however the lanes finish, and the
// whole page made instead when any part of the banded road fails.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  BANDS_FAILED,
  encodedPage,
  MCU_ROWS,
  PAGE_BAND_ROWS,
  pageBandsOf,
  scansInBands,
  type BandLane,
  type PageBand,
} from "./pageBands";

describe("the page's bands", () => {
  it.each([
    ["Letter at 600 dpi", 6600, 256, 26, 200],
    ["a whole number of bands", 512, 256, 2, 256],
    ["one row past a band", 257, 256, 2, 1],
    ["smaller than one band", 100, 256, 1, 100],
    ["bands of one block", 40, 16, 3, 8],
  ])("%s: %s rows in bands of %s", (_name, height, rows, count, last) => {
    const bands = pageBandsOf(height, rows);
    expect(bands).toHaveLength(count);
    expect(bands.at(-1)?.rows).toBe(last);
    // Every band but the last starts and ends on a block of the encoder; together they are the
    // page's rows, once each and in order.
    let next = 0;
    bands.forEach((band, index) => {
      expect(band).toMatchObject({ index, top: next });
      expect(band.top % MCU_ROWS).toBe(0);
      if (index < count - 1) expect(band.rows).toBe(rows);
      next += band.rows;
    });
    expect(next).toBe(height);
  });

  it("gives no band to a page without rows", () => {
    expect(pageBandsOf(0)).toEqual([]);
  });

  it.each([[0], [8], [100], [256.5]])(
    "refuses bands of %s rows, which are not whole blocks",
    (rows) => {
      expect(() => pageBandsOf(1000, rows)).toThrow(/not whole blocks/);
    },
  );
});

// Lanes whose bands finish only when the test says so, in the order it chooses.
function heldLanes(count: number) {
  const drawn: number[] = [];
  const waiting = new Map<
    number,
    { resolve: (scan: string) => void; reject: (error: Error) => void }
  >();
  const lanes: BandLane<number, string>[] = Array.from(
    { length: count },
    () => (index) =>
      new Promise<string>((resolve, reject) =>
        waiting.set(index, { resolve, reject }),
      ),
  );
  const draw = (band: PageBand) => {
    drawn.push(band.index);
    return band.index;
  };
  // Lets every lane that was answered take its next band.
  const settle = () => new Promise<void>((resolve) => setImmediate(resolve));
  const finish = async (index: number, error?: Error) => {
    const band = waiting.get(index);
    if (!band) throw new Error(`band ${index} is not being encoded`);
    waiting.delete(index);
    if (error) band.reject(error);
    else band.resolve(`scan ${index}`);
    await settle();
  };
  return { drawn, waiting, lanes, draw, finish, settle };
}

describe("the bands encoded in lanes", () => {
  it("draws no more bands than there are lanes ahead of the encoding, and joins them in page order", async () => {
    const held = heldLanes(3);
    const bands = pageBandsOf(7 * 16, 16);
    const scans = scansInBands(bands, held.draw, held.lanes);
    await held.settle();
    expect(held.drawn).toEqual([0, 1, 2]);
    // The last band drawn finishes first: only then is the next drawn.
    await held.finish(2);
    expect(held.drawn).toEqual([0, 1, 2, 3]);
    await held.finish(3);
    await held.finish(1);
    expect(held.drawn).toEqual([0, 1, 2, 3, 4, 5]);
    expect([...held.waiting.keys()].sort()).toEqual([0, 4, 5]);
    await held.finish(5);
    await held.finish(6);
    await held.finish(4);
    await held.finish(0);
    expect(await scans).toEqual([0, 1, 2, 3, 4, 5, 6].map((i) => `scan ${i}`));
  });

  it("draws no band once one has failed, and fails once the bands on their way are in", async () => {
    const held = heldLanes(2);
    const scans = scansInBands(pageBandsOf(6 * 16, 16), held.draw, held.lanes);
    const outcome = scans.then(
      () => "joined",
      (error: Error) => error.message,
    );
    await held.settle();
    await held.finish(0, new Error("the encoder ran out of memory"));
    expect(held.drawn).toEqual([0, 1]);
    let settled = false;
    void outcome.then(() => (settled = true));
    await held.settle();
    expect(settled).toBe(false);
    await held.finish(1);
    expect(held.drawn).toEqual([0, 1]);
    expect(await outcome).toBe("the encoder ran out of memory");
  });

  it("fails without lanes", async () => {
    await expect(
      scansInBands(pageBandsOf(64, 16), () => 0, []),
    ).rejects.toThrow("No band encoder is running");
  });
});

describe("the page's JPEG", () => {
  const WHOLE = new Uint8Array([1]);
  const JOINED = new Uint8Array([2]);

  beforeEach(() => {
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
  });
  afterEach(() => {
    vi.restoreAllMocks();
  });

  const warned = () => vi.mocked(console.warn).mock.calls.map(([text]) => text);

  // A page of `height` rows whose bands the lanes answer at once, or fail from band `failsAt`.
  function encoding(
    height: number,
    { lanes = 2, failsAt = Infinity, joinFails = false } = {},
  ) {
    const whole = vi.fn(async () => WHOLE);
    const join = vi.fn((scans: number[]) => {
      if (joinFails) throw new Error("the bands' tables differ");
      return scans.length > 0 ? JOINED : new Uint8Array();
    });
    const lane: BandLane<number, number> = async (drawn) => {
      if (drawn >= failsAt) throw new Error("Band encoder failed");
      return drawn;
    };
    const page = {
      height,
      draw: (band: PageBand) => band.index,
      lanes: vi.fn(() => Array<typeof lane>(lanes).fill(lane)),
      join,
      whole,
    };
    return page;
  }

  it("is the bands joined, in page order, when they all encode", async () => {
    const page = encoding(6600);
    expect(await encodedPage(page)).toBe(JOINED);
    expect(page.join).toHaveBeenCalledWith(
      Array.from({ length: 26 }, (_, i) => i),
    );
    expect(page.whole).not.toHaveBeenCalled();
    expect(warned()).toEqual([]);
  });

  it.each([
    ["smaller than one band", 100],
    ["of exactly one band", PAGE_BAND_ROWS],
    ["without rows", 0],
  ])("is encoded whole, without encoders, for a page %s", async (_, height) => {
    const page = encoding(height);
    expect(await encodedPage(page)).toBe(WHOLE);
    expect(page.lanes).not.toHaveBeenCalled();
    expect(warned()).toEqual([]);
  });

  it.each([
    ["an encoder fails", { failsAt: 5 }],
    ["no encoder is running", { lanes: 0 }],
    ["the joiner refuses the bands", { joinFails: true }],
  ])("is encoded whole, with a warning, when %s", async (_, how) => {
    const page = encoding(6600, how);
    expect(await encodedPage(page)).toBe(WHOLE);
    expect(page.whole).toHaveBeenCalledTimes(1);
    expect(warned()).toEqual([BANDS_FAILED]);
  });

  it("fails when the whole page fails after the bands did", async () => {
    const page = encoding(6600, { failsAt: 0 });
    page.whole.mockRejectedValue(new Error("Canvas is too large to encode"));
    await expect(encodedPage(page)).rejects.toThrow(
      "Canvas is too large to encode",
    );
  });
});
