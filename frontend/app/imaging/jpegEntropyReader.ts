// Reads the bits of a scan's entropy data: stuffed 0xFF bytes, Huffman symbols through a lookup
// of the next few bits, and the restart markers between intervals.
import { canonicalCodes, type HuffmanTable } from "./jpegHuffman";

const FAST_BITS = 9;

export interface DecodeTable {
  // Indexed by the next FAST_BITS bits: (code length << 8) | symbol, or 0 for a longer code.
  fast: Uint16Array;
  // For each length, the largest code (-1 when there is none) and the offset from a code to its
  // symbol's position; the slow path for codes longer than FAST_BITS.
  maxCode: Int32Array;
  offset: Int32Array;
  symbols: Uint8Array;
}

export function decodeTable(table: HuffmanTable): DecodeTable {
  const { codes, lengths } = canonicalCodes(table);
  const fast = new Uint16Array(1 << FAST_BITS);
  const maxCode = new Int32Array(17).fill(-1);
  const offset = new Int32Array(17);
  for (let index = codes.length - 1; index >= 0; index--) {
    const length = lengths[index];
    if (maxCode[length] < 0) maxCode[length] = codes[index];
    offset[length] = index - codes[index];
    if (length > FAST_BITS) continue;
    const first = codes[index] << (FAST_BITS - length);
    const entry = (length << 8) | table.symbols[index];
    fast.fill(entry, first, first + (1 << (FAST_BITS - length)));
  }
  return { fast, maxCode, offset, symbols: table.symbols };
}

export class EntropyReader {
  // The next `count` bits are the low bits of `bits`; the last `padding` bytes of them were not
  // in the file but fed as zeros once a marker or the end of the data was reached.
  private bits = 0;
  private count = 0;
  private padding = 0;
  private atMarker = false;
  private at: number;

  constructor(
    private readonly data: Uint8Array,
    start: number,
  ) {
    this.at = start;
  }

  private fill() {
    const { data } = this;
    while (this.count <= 24) {
      let byte = 0;
      if (!this.atMarker && this.at < data.length) {
        byte = data[this.at];
        if (byte !== 0xff) this.at++;
        else if (data[this.at + 1] === 0) this.at += 2;
        else this.atMarker = true;
      } else this.atMarker = true;
      if (this.atMarker) {
        byte = 0;
        this.padding++;
      }
      this.bits = (this.bits << 8) | byte;
      this.count += 8;
    }
  }

  decode(table: DecodeTable): number {
    if (this.count < 16) this.fill();
    const entry =
      table.fast[
        (this.bits >>> (this.count - FAST_BITS)) & ((1 << FAST_BITS) - 1)
      ];
    if (entry) {
      this.count -= entry >> 8;
      return entry & 255;
    }
    for (let length = FAST_BITS + 1; length <= 16; length++) {
      const code = (this.bits >>> (this.count - length)) & ((1 << length) - 1);
      if (code <= table.maxCode[length]) {
        this.count -= length;
        return table.symbols[table.offset[length] + code];
      }
    }
    throw new Error("corrupt JPEG: an invalid Huffman code in the scan");
  }

  // The next `size` bits (1..16) as the signed value they stand for.
  receive(size: number): number {
    if (this.count < size) this.fill();
    const value = (this.bits >>> (this.count - size)) & ((1 << size) - 1);
    this.count -= size;
    return value < 1 << (size - 1) ? value - (1 << size) + 1 : value;
  }

  // Fails once the bits read so far run into what was fed past the data's end.
  checkInside() {
    if (this.count < 8 * this.padding)
      throw new Error("truncated JPEG: its scan ends early");
  }

  // The marker after the bits read so far, which must end within a byte of padding: its code,
  // or -1 at the end of the data. The reader moves past it.
  private nextMarker(): number {
    this.checkInside();
    const { data } = this;
    if (this.at >= data.length) return -1;
    if (this.count - 8 * this.padding >= 8 || data[this.at] !== 0xff)
      throw new Error("corrupt JPEG: more entropy data than its MCUs need");
    while (data[this.at + 1] === 0xff) this.at++;
    if (this.at + 1 >= data.length) return -1;
    const code = data[this.at + 1];
    this.at += 2;
    this.bits = 0;
    this.count = 0;
    this.padding = 0;
    this.atMarker = false;
    return code;
  }

  restart(expected: number) {
    const code = this.nextMarker();
    if (code !== 0xd0 + expected)
      throw new Error(`corrupt JPEG: restart marker RST${expected} missing`);
  }

  // The scan must be followed by the end of the image.
  end() {
    const code = this.nextMarker();
    if (code === -1) throw new Error("truncated JPEG: no EOI after its scan");
    if (code !== 0xd9)
      throw new Error(
        "unsupported JPEG: something other than EOI follows its scan",
      );
  }
}
