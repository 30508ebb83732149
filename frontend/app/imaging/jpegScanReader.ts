// Decodes a baseline scan to its quantised coefficients, one MCU at a time, without any DCT.
import {
  decodeTable,
  EntropyReader,
  type DecodeTable,
} from "./jpegEntropyReader";
import type { Frame, JpegHeader } from "./jpegHeader";

export interface McuLayout {
  mcuHeight: number;
  mcusPerRow: number;
  mcuRows: number;
  // The frame component of each block of an MCU, in the scan's order.
  blockComponents: Uint8Array;
}

// A scan of one component has an MCU of one block; an interleaved scan's MCU covers the largest
// sampling factors' area, each component giving h x v blocks.
export function mcuLayout(frame: Frame): McuLayout {
  const { components } = frame;
  const single = components.length === 1;
  const hMax = single ? 1 : Math.max(...components.map((c) => c.h));
  const vMax = single ? 1 : Math.max(...components.map((c) => c.v));
  const blocks = single
    ? [0]
    : components.flatMap((c, index) => Array(c.h * c.v).fill(index));
  return {
    mcuHeight: 8 * vMax,
    mcusPerRow: Math.ceil(frame.width / (8 * hMax)),
    mcuRows: Math.ceil(frame.height / (8 * vMax)),
    blockComponents: Uint8Array.from(blocks),
  };
}

// Each MCU's blocks, 64 coefficients each in zig-zag order, in one array reused for every MCU.
export type McuVisitor = (blocks: Int16Array, mcu: number) => void;

const DC_LIMIT = 2048;

export function readScan(
  jpeg: Uint8Array,
  header: JpegHeader,
  layout: McuLayout,
  visit: McuVisitor,
): void {
  const reader = new EntropyReader(jpeg, header.entropyStart);
  const dc = header.dcTables.map(decodeTable);
  const ac = header.acTables.map(decodeTable);
  const { blockComponents } = layout;
  const blocks = new Int16Array(64 * blockComponents.length);
  const predictors = new Int32Array(header.frame.components.length);
  const total = layout.mcusPerRow * layout.mcuRows;
  const interval = header.restartInterval;
  for (let mcu = 0; mcu < total; mcu++) {
    if (interval && mcu && mcu % interval === 0) {
      reader.restart((mcu / interval - 1) & 7);
      predictors.fill(0);
    }
    blocks.fill(0);
    for (let b = 0; b < blockComponents.length; b++) {
      const c = blockComponents[b];
      predictors[c] = readBlock(
        reader,
        dc[c],
        ac[c],
        blocks,
        64 * b,
        predictors[c],
      );
    }
    visit(blocks, mcu);
  }
  reader.end();
}

// One block into `out` at `at` (already zero); the block's DC value, its predictor plus the
// difference coded.
function readBlock(
  reader: EntropyReader,
  dc: DecodeTable,
  ac: DecodeTable,
  out: Int16Array,
  at: number,
  predictor: number,
): number {
  const category = reader.decode(dc);
  if (category > 11)
    throw new Error("corrupt JPEG: a DC difference category above 11");
  const value = predictor + (category ? reader.receive(category) : 0);
  if (value < -DC_LIMIT || value >= DC_LIMIT)
    throw new Error("corrupt JPEG: a DC coefficient out of range");
  out[at] = value;
  for (let k = 1; k < 64;) {
    const symbol = reader.decode(ac);
    const size = symbol & 15;
    if (size === 0) {
      if (symbol !== 0xf0) break;
      k += 16;
      continue;
    }
    k += symbol >> 4;
    if (k > 63 || size > 10)
      throw new Error(
        "corrupt JPEG: an AC coefficient out of its block or range",
      );
    out[at + k++] = reader.receive(size);
  }
  reader.checkInside();
  return value;
}
