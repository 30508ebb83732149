// Joins JPEGs of a page's horizontal bands into the page's JPEG without decoding any pixels.
// A band whose top is on an MCU row boundary holds exactly the quantised coefficients the whole
// page's encoding has for those rows, so each band's scan is decoded to coefficients and coded
// again with tables common to all bands, with a restart after every MCU row: the restarts reset
// the DC predictors, which makes each band's data independent of the bands above it.
import { readHeader, type FrameComponent } from "./jpegHeader";
import { writeJpeg } from "./jpegFileWriter";
import { mcuLayout, readScan } from "./jpegScanReader";
import { ScanWriter } from "./jpegScanWriter";

// One band's scan, coded for its place in the page. Plain data and typed arrays, so that a
// worker can post it (transferring bandScanBuffers).
export interface BandScan {
  width: number;
  height: number;
  components: FrameComponent[];
  // DQT payloads and whole APPn segments as the band's file has them.
  quantTables: Uint8Array[];
  appSegments: Uint8Array[];
  firstMcuRow: number;
  mcuRows: number;
  mcuHeight: number;
  mcusPerRow: number;
  // Entropy data with RSTn after every MCU row but the last, n cycling 0..7 by the page's rows.
  entropy: Uint8Array;
}

const RST0 = 0xd0;

// The marker after MCU row `row` of the page.
const restartAfter = (row: number) => RST0 + (row & 7);

// One band's JPEG, as the web view encoded it, re-coded for joining; `firstMcuRow` is the band's
// first MCU row in the page.
export function rescanBand(jpeg: Uint8Array, firstMcuRow: number): BandScan {
  if (!Number.isInteger(firstMcuRow) || firstMcuRow < 0)
    throw new Error(`a band cannot start at MCU row ${firstMcuRow}`);
  const header = readHeader(jpeg);
  const layout = mcuLayout(header.frame);
  const { components } = header.frame;
  const writer = new ScanWriter(
    layout.blockComponents,
    components.length,
    jpeg.length + (jpeg.length >> 2),
  );
  readScan(jpeg, header, layout, (blocks, mcu) => {
    if (mcu && mcu % layout.mcusPerRow === 0)
      writer.restart(restartAfter(firstMcuRow + mcu / layout.mcusPerRow - 1));
    writer.writeMcu(blocks);
  });
  return {
    width: header.frame.width,
    height: header.frame.height,
    components,
    quantTables: header.quantTables,
    appSegments: header.appSegments,
    firstMcuRow,
    mcuRows: layout.mcuRows,
    mcuHeight: layout.mcuHeight,
    mcusPerRow: layout.mcusPerRow,
    entropy: writer.finish(),
  };
}

// The buffers a worker can transfer when it posts a band scan, each once.
export function bandScanBuffers(scan: BandScan): ArrayBuffer[] {
  const arrays = [...scan.quantTables, ...scan.appSegments, scan.entropy];
  return [...new Set(arrays.map((array) => array.buffer as ArrayBuffer))];
}

const sameBytes = (a: Uint8Array, b: Uint8Array) =>
  a.length === b.length && a.every((byte, i) => byte === b[i]);

const sameComponents = (a: FrameComponent[], b: FrameComponent[]) =>
  a.length === b.length &&
  a.every(
    (c, i) =>
      c.id === b[i].id && c.h === b[i].h && c.v === b[i].v && c.tq === b[i].tq,
  );

// Why `scan` cannot follow `above` in the page, or null when it can.
function mismatch(
  above: BandScan,
  scan: BandScan,
  index: number,
): string | null {
  if (scan.width !== above.width)
    return `band ${index} is ${scan.width} px wide, band ${index - 1} ${above.width} px`;
  if (!sameComponents(scan.components, above.components))
    return `band ${index} has other components or sampling than band ${index - 1}`;
  const tables = scan.quantTables;
  if (
    tables.length !== above.quantTables.length ||
    !tables.every((table, i) => sameBytes(table, above.quantTables[i]))
  )
    return `band ${index} has other quantisation tables than band ${index - 1}`;
  if (above.height !== above.mcuRows * above.mcuHeight)
    return `band ${index - 1} is ${above.height} rows tall, not a whole number of ${above.mcuHeight}-row MCU rows`;
  if (scan.firstMcuRow !== above.firstMcuRow + above.mcuRows)
    return `band ${index} starts at MCU row ${scan.firstMcuRow}, not ${above.firstMcuRow + above.mcuRows}`;
  return null;
}

// The page's JPEG: the first band's APPn segments and tables, a frame of the bands' summed height,
// one restart interval per MCU row, and the bands' data in order with the markers between them.
export function joinBandScans(scans: BandScan[]): Uint8Array {
  if (scans.length === 0) throw new Error("cannot join: no bands");
  const [first] = scans;
  if (first.firstMcuRow !== 0)
    throw new Error(
      `cannot join: the first band starts at MCU row ${first.firstMcuRow}, not 0`,
    );
  for (let i = 1; i < scans.length; i++) {
    const why = mismatch(scans[i - 1], scans[i], i);
    if (why) throw new Error(`cannot join: ${why}`);
  }
  return writeJpeg({
    appSegments: first.appSegments,
    quantTables: first.quantTables,
    frame: {
      width: first.width,
      height: scans.reduce((sum, scan) => sum + scan.height, 0),
      components: first.components,
    },
    restartInterval: first.mcusPerRow,
    entropy: scans.map((scan) => scan.entropy),
    markersBetween: scans
      .slice(0, -1)
      .map((scan) => restartAfter(scan.firstMcuRow + scan.mcuRows - 1)),
  });
}
