// @vitest-environment node
// The fixtures were encoded by the application's web view (OffscreenCanvas.convertToBlob,
// image/jpeg, quality 0.95) from one 250 x 100 picture of hard-edged colour blocks, noisy on its
// left half: whole.jpg the whole picture, band-N.jpg its rows from 32 N, 32 rows each but the
// last, which has 4. The web view codes each with its own optimised Huffman tables.
import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import {
  bandScanBuffers,
  joinBandScans,
  rescanBand,
  type BandScan,
} from "./jpegBands";
import { writeJpeg } from "./jpegFileWriter";
import { readHeader, u16, type Frame } from "./jpegHeader";
import { mcuLayout, readScan } from "./jpegScanReader";
import { ScanWriter } from "./jpegScanWriter";

const fixture = (name: string) =>
  new Uint8Array(
    readFileSync(new URL(`./fixtures/jpegBands/${name}`, import.meta.url)),
  );

const WHOLE = fixture("whole.jpg");
const BANDS = [0, 1, 2, 3].map((n) => fixture(`band-${n}.jpg`));
const BAND_MCU_ROWS = 2;

const rescanAll = (bands = BANDS) =>
  bands.map((band, n) => rescanBand(band, n * BAND_MCU_ROWS));

// Every MCU's coefficients, in scan order.
function coefficients(jpeg: Uint8Array): Int16Array[] {
  const header = readHeader(jpeg);
  const mcus: Int16Array[] = [];
  readScan(jpeg, header, mcuLayout(header.frame), (blocks) =>
    mcus.push(blocks.slice()),
  );
  return mcus;
}

// The index of the first MCU that differs, or -1.
function firstDifference(a: Int16Array[], b: Int16Array[]): number {
  const count = Math.max(a.length, b.length);
  for (let i = 0; i < count; i++)
    if (!a[i] || !b[i] || a[i].some((value, k) => value !== b[i][k])) return i;
  return -1;
}

// The markers inside entropy data (0xFF not followed by a stuffed 0x00).
function markersIn(data: Uint8Array): number[] {
  const found: number[] = [];
  for (let i = 0; i + 1 < data.length; i++)
    if (data[i] === 0xff && data[i + 1] !== 0) found.push(data[++i]);
  return found;
}

const RST = (n: number) => 0xd0 + n;

// Repeatable pseudo-random whole numbers below a bound.
function randomBelow(seed: number) {
  return (below: number) => {
    seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
    return (seed >>> 8) % below;
  };
}

describe("readScan", () => {
  // The first luma block lies in a block of colour (230, 20, 30), luma 84, noise about it
  // averaging out: its DC coefficient times its quantiser is 8 times the level below 128.
  it("reads the mean level of a block from its DC coefficient", () => {
    const quantiser = readHeader(WHOLE).quantTables[0][1];
    const [first] = coefficients(WHOLE);
    expect((first[0] * quantiser) / 8 + 128).toBeCloseTo(84, -1);
  });
});

describe("joinBandScans", () => {
  it("gives the coefficients of the whole picture coded at once", () => {
    const whole = coefficients(WHOLE);
    expect(whole).toHaveLength(16 * 7);
    expect(
      firstDifference(coefficients(joinBandScans(rescanAll())), whole),
    ).toBe(-1);
  });

  it("frames the summed height with a restart after every MCU row", () => {
    const joined = joinBandScans(rescanAll());
    const header = readHeader(joined);
    expect(header.frame).toEqual(readHeader(WHOLE).frame);
    expect(header.restartInterval).toBe(16);
    expect(header.appSegments).toEqual(readHeader(BANDS[0]).appSegments);
    expect(markersIn(joined.subarray(header.entropyStart))).toEqual([
      ...[0, 1, 2, 3, 4, 5].map(RST),
      0xd9,
    ]);
  });

  it("joins a single band, and a page joined before can be joined again", () => {
    const whole = coefficients(WHOLE);
    const once = joinBandScans([rescanBand(WHOLE, 0)]);
    expect(firstDifference(coefficients(once), whole)).toBe(-1);
    const twice = joinBandScans([rescanBand(once, 0)]);
    expect(twice).toEqual(once);
  });

  const [b0, b1, b2, b3] = rescanAll();
  const otherTable = b1.quantTables.map((table) => table.slice());
  otherTable[1][5] ^= 1;
  const refusals: [string, BandScan[], RegExp][] = [
    ["no bands", [], /no bands/],
    ["a first band below the top", [b1, b2], /first band starts at MCU row 2/],
    [
      "bands not consecutive",
      [b0, b2, b3],
      /band 1 starts at MCU row 4, not 2/,
    ],
    ["another width", [b0, { ...b1, width: 248 }], /band 1 is 248 px wide/],
    [
      "other sampling",
      [b0, { ...b1, components: b1.components.map((c) => ({ ...c, h: 1 })) }],
      /other components or sampling/,
    ],
    [
      "other quantisation tables",
      [b0, { ...b1, quantTables: otherTable }],
      /other quantisation tables/,
    ],
    [
      "a middle band of a partial MCU row",
      [rescanBand(BANDS[3], 0), rescanBand(BANDS[0], 1)],
      /band 0 is 4 rows tall, not a whole number of 16-row MCU rows/,
    ],
    [
      "a page too tall for a frame",
      [
        { ...b0, height: 65520, mcuRows: 4095 },
        { ...b1, firstMcuRow: 4095 },
      ],
      /height 65552 does not fit/,
    ],
  ];
  it.each(refusals)("refuses %s", (_, scans, why) => {
    expect(() => joinBandScans(scans)).toThrow(why);
  });
});

// Bands of other samplings, coded here from made-up coefficients: a band's MCUs are the page's
// MCUs of its rows.
describe("joinBandScans with other samplings", () => {
  // Two quantisation tables of 1s and 2s in one DQT payload.
  const QUANT = Uint8Array.from([
    0,
    ...Array(64).fill(1),
    1,
    ...Array(64).fill(2),
  ]);
  const random = randomBelow(11);
  // Mostly zeros, so that runs of more than 16 zeros occur; DC values anywhere in range.
  function madeUpMcu(blocks: number): Int16Array {
    const mcu = new Int16Array(64 * blocks);
    for (let i = 0; i < mcu.length; i++)
      if (i % 64 === 0) mcu[i] = random(2047) - 1023;
      else if (random(8) === 0) mcu[i] = random(61) - 30;
    return mcu;
  }
  function coded(frame: Frame, mcus: Int16Array[]): Uint8Array {
    const layout = mcuLayout(frame);
    const writer = new ScanWriter(
      layout.blockComponents,
      frame.components.length,
      64,
    );
    mcus.forEach((mcu) => writer.writeMcu(mcu));
    return writeJpeg({
      appSegments: [],
      quantTables: [QUANT],
      frame,
      restartInterval: 0,
      entropy: [writer.finish()],
      markersBetween: [],
    });
  }

  it.each([
    ["grey", [[1, 1]], 20, [8, 8, 4], 3, 3],
    [
      "4:4:4",
      [
        [1, 1],
        [1, 1],
        [1, 1],
      ],
      30,
      [16, 5],
      4,
      3,
    ],
    [
      "4:2:2",
      [
        [2, 1],
        [1, 1],
        [1, 1],
      ],
      40,
      [8, 8, 1],
      3,
      3,
    ],
    [
      "4:2:0 with 1x2 chroma",
      [
        [2, 2],
        [1, 2],
        [1, 1],
      ],
      17,
      [16, 16],
      2,
      2,
    ],
  ])(
    "%s: the page's coefficients",
    (_, sampling, width, heights, perRow, rows) => {
      const frameOf = (height: number): Frame => ({
        width,
        height,
        components: sampling.map(([h, v], i) => ({
          id: i + 1,
          h,
          v,
          tq: i ? 1 : 0,
        })),
      });
      const page = frameOf(heights.reduce((sum, h) => sum + h, 0));
      const layout = mcuLayout(page);
      expect([layout.mcusPerRow, layout.mcuRows]).toEqual([perRow, rows]);
      const mcus = Array.from({ length: perRow * rows }, () =>
        madeUpMcu(layout.blockComponents.length),
      );
      let row = 0;
      const scans = heights.map((height) => {
        const bandRows = Math.ceil(height / layout.mcuHeight);
        const band = mcus.slice(row * perRow, (row + bandRows) * perRow);
        const scan = rescanBand(coded(frameOf(height), band), row);
        row += bandRows;
        return scan;
      });
      expect(firstDifference(coefficients(joinBandScans(scans)), mcus)).toBe(
        -1,
      );
    },
  );
});

describe("rescanBand", () => {
  it.each([
    [0, [RST(0)]],
    [7, [RST(7)]],
  ])("numbers a band's restarts from its first MCU row %i", (row, markers) => {
    expect(markersIn(rescanBand(BANDS[0], row).entropy)).toEqual(markers);
  });

  it("cycles the restart markers through RST7 back to RST0", () => {
    expect(markersIn(rescanBand(WHOLE, 5).entropy)).toEqual(
      [5, 6, 7, 0, 1, 2].map(RST),
    );
  });

  it("gives a scan a worker can post, transferring its buffers", () => {
    const scan = rescanBand(BANDS[1], 2);
    const copy = structuredClone(scan);
    const posted = structuredClone(scan, { transfer: bandScanBuffers(scan) });
    expect(posted).toEqual(copy);
    expect(scan.entropy.byteLength).toBe(0);
    expect(scan.appSegments[1].byteLength).toBe(0);
  });
});

// Where the segment with marker `code` starts in a fixture (at its 0xFF).
function segmentAt(jpeg: Uint8Array, code: number): number {
  for (let at = 2; at < jpeg.length; at += 2 + u16(jpeg, at + 2)) {
    if (jpeg[at + 1] === code) return at;
    if (jpeg[at + 1] === 0xda) break;
  }
  throw new Error(`no segment ${code.toString(16)}`);
}

const edited = (
  edit: (jpeg: Uint8Array) => void,
  jpeg: Uint8Array = BANDS[0],
) => {
  const copy = jpeg.slice();
  edit(copy);
  return copy;
};

const SOF = segmentAt(BANDS[0], 0xc0);
const SOS = segmentAt(BANDS[0], 0xda);
const ENTROPY = SOS + 2 + u16(BANDS[0], SOS + 2);
const JOINED = joinBandScans(rescanAll());

describe("rescanBand refuses", () => {
  const cases: [string, Uint8Array, RegExp][] = [
    ["an empty array", new Uint8Array(0), /not a JPEG/],
    ["a file without SOI", BANDS[0].subarray(2), /not a JPEG/],
    [
      "garbage after SOI",
      Uint8Array.of(0xff, 0xd8, 0x12, 0x34, 0, 0),
      /corrupt JPEG: no marker at byte 2/,
    ],
    [
      "progressive coding",
      edited((j) => (j[SOF + 1] = 0xc2)),
      /not a baseline JPEG: progressive/,
    ],
    [
      "arithmetic coding",
      edited((j) => (j[SOF + 1] = 0xc9)),
      /not a baseline JPEG: arithmetic/,
    ],
    [
      "12-bit samples",
      edited((j) => (j[SOF + 4] = 12)),
      /not a baseline JPEG: 12-bit/,
    ],
    [
      "a height given after the scan",
      edited((j) => j.fill(0, SOF + 5, SOF + 7)),
      /DNL/,
    ],
    [
      "a scan of one component of three",
      edited((j) => (j[SOS + 4] = 1)),
      /does not hold every component/,
    ],
    [
      "a file ending in its header",
      BANDS[0].subarray(0, SOF + 8),
      /truncated JPEG: it ends inside a marker segment/,
    ],
    [
      "a truncated scan",
      BANDS[0].subarray(0, ENTROPY + 1500),
      /truncated JPEG: its scan ends early/,
    ],
    ["a scan without EOI", BANDS[0].subarray(0, BANDS[0].length - 2), /no EOI/],
    [
      "a wrong restart marker",
      edited((j) => {
        const at = j.findIndex(
          (byte, i) => byte === 0xff && j[i + 1] === RST(1),
        );
        j[at + 1] = RST(2);
      }, JOINED),
      /restart marker RST1 missing/,
    ],
  ];
  it.each(cases)("%s", (_, jpeg, why) => {
    expect(() => rescanBand(jpeg, 0)).toThrow(why);
  });

  // Random bytes written over a band or a joined page, or the file cut short anywhere: each
  // either re-codes or fails with one of the texts above, never otherwise or by running on.
  it("hostile bytes with a clear error", () => {
    const random = randomBelow(7);
    const known = /^(corrupt JPEG|truncated JPEG|not a|unsupported JPEG)/;
    for (let trial = 0; trial < 300; trial++) {
      const source = trial % 2 ? BANDS[0] : JOINED;
      const jpeg =
        trial % 3 === 0
          ? source.subarray(0, random(source.length))
          : edited((j) => {
              for (let n = 0; n <= random(4); n++)
                j[random(j.length)] = random(256);
            }, source);
      try {
        rescanBand(jpeg, 0);
      } catch (error) {
        expect((error as Error).message).toMatch(known);
      }
    }
  });
});
