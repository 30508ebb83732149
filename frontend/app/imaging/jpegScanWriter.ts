// Codes quantised coefficients, one MCU at a time, with the typical Huffman tables: the first
// component with the luminance tables, the others with the chrominance ones.
import { BitWriter } from "./jpegBitWriter";
import {
  canonicalCodes,
  TYPICAL_TABLES,
  type HuffmanTable,
} from "./jpegHuffman";

interface EncodeTable {
  codes: Uint16Array;
  lengths: Uint8Array;
}

// Code and length by symbol.
function encodeTable(table: HuffmanTable): EncodeTable {
  const canonical = canonicalCodes(table);
  const codes = new Uint16Array(256);
  const lengths = new Uint8Array(256);
  table.symbols.forEach((symbol, index) => {
    codes[symbol] = canonical.codes[index];
    lengths[symbol] = canonical.lengths[index];
  });
  return { codes, lengths };
}

const TABLES = TYPICAL_TABLES.map(({ dc, ac }) => ({
  dc: encodeTable(dc),
  ac: encodeTable(ac),
}));

// The table id of each component: 0 for the first, 1 for the rest.
export const tableOf = (component: number) => (component === 0 ? 0 : 1);

const ZRL = 0xf0;
const EOB = 0;

const category = (value: number) => 32 - Math.clz32(value < 0 ? -value : value);

export class ScanWriter {
  private readonly writer: BitWriter;
  private readonly predictors: Int32Array;

  constructor(
    private readonly blockComponents: Uint8Array,
    components: number,
    capacity: number,
  ) {
    this.writer = new BitWriter(capacity);
    this.predictors = new Int32Array(components);
  }

  writeMcu(blocks: Int16Array) {
    for (let b = 0; b < this.blockComponents.length; b++) {
      const c = this.blockComponents[b];
      const tables = TABLES[tableOf(c)];
      this.writeBlock(blocks, 64 * b, this.predictors[c], tables.dc, tables.ac);
      this.predictors[c] = blocks[64 * b];
    }
  }

  private writeBlock(
    blocks: Int16Array,
    at: number,
    predictor: number,
    dc: EncodeTable,
    ac: EncodeTable,
  ) {
    const out = this.writer;
    const difference = blocks[at] - predictor;
    const size = category(difference);
    if (size > 11)
      throw new Error(
        "corrupt JPEG: a DC difference too large for baseline coding",
      );
    const bits = difference < 0 ? difference - 1 : difference;
    out.putCoded(dc.codes[size], dc.lengths[size], bits, size);
    let run = 0;
    for (let k = 1; k < 64; k++) {
      const value = blocks[at + k];
      if (value === 0) {
        run++;
        continue;
      }
      for (; run > 15; run -= 16) out.put(ac.codes[ZRL], ac.lengths[ZRL]);
      const symbol = (run << 4) | category(value);
      const bits = value < 0 ? value - 1 : value;
      out.putCoded(ac.codes[symbol], ac.lengths[symbol], bits, symbol & 15);
      run = 0;
    }
    if (run) out.put(ac.codes[EOB], ac.lengths[EOB]);
  }

  // Ends the interval with the restart marker given, after which every component's predictor
  // restarts at zero.
  restart(marker: number) {
    this.writer.marker(marker);
    this.predictors.fill(0);
  }

  finish(): Uint8Array {
    return this.writer.finish();
  }
}
