// Writes entropy data: bits most significant first, a 0x00 after every 0xFF byte so that no data
// reads as a marker, and 1-bits up to the byte boundary before a marker.

export class BitWriter {
  private out: Uint8Array;
  private length = 0;
  // The low `count` bits of `bits` are still to be written; `count` stays below 8 between calls.
  private bits = 0;
  private count = 0;

  constructor(capacity: number) {
    this.out = new Uint8Array(Math.max(capacity, 64));
  }

  // The low `size` bits of `value`, size 0..24.
  put(value: number, size: number) {
    // At most three bytes, each perhaps stuffed.
    if (this.length + 8 > this.out.length) this.grow();
    this.bits = (this.bits << size) | (value & ((1 << size) - 1));
    this.count += size;
    while (this.count >= 8) {
      this.count -= 8;
      const byte = (this.bits >>> this.count) & 255;
      this.out[this.length++] = byte;
      if (byte === 0xff) this.out[this.length++] = 0;
    }
  }

  // A Huffman code and the `size` bits after it, in one step when they fit.
  putCoded(code: number, length: number, value: number, size: number) {
    if (length + size <= 24)
      this.put((code << size) | (value & ((1 << size) - 1)), length + size);
    else {
      this.put(code, length);
      this.put(value, size);
    }
  }

  private grow() {
    const larger = new Uint8Array(2 * this.out.length);
    larger.set(this.out);
    this.out = larger;
  }

  private pad() {
    if (this.count) this.put(0xff, 8 - this.count);
  }

  marker(code: number) {
    this.pad();
    if (this.length + 2 > this.out.length) this.grow();
    this.out[this.length++] = 0xff;
    this.out[this.length++] = code;
  }

  // What was written, padded to a whole byte, in an array of its own.
  finish(): Uint8Array {
    this.pad();
    return this.out.slice(0, this.length);
  }
}
