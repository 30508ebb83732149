// Uncompressed little-endian TIFF files of RGB pages for the tests and benchmarks that print
// TIFF originals: each page given by a rule of 8-bit [r, g, b] values, written in 8 or 16 bits.
const TAGS = 10;
const IFD_BYTES = 2 + TAGS * 12 + 4;
const BITS_BYTES = 6; // three SHORTs of BitsPerSample, beyond the entry

function writeSamples(out, page, at, bits) {
  let offset = at;
  for (let y = 0; y < page.height; y++)
    for (let x = 0; x < page.width; x++)
      for (const value of page.pixel(x, y)) {
        if (bits === 16) out.writeUInt16LE(value * 257, offset);
        else out.writeUInt8(value, offset);
        offset += bits / 8;
      }
}

function writeDirectory(out, page, { ifd, next, bytes, bits }) {
  const bitsAt = ifd + IFD_BYTES;
  const strip = bitsAt + BITS_BYTES;
  const tags = [
    [256, 4, 1, page.width],
    [257, 4, 1, page.height],
    [258, 3, 3, bitsAt],
    [259, 3, 1, 1],
    [262, 3, 1, 2],
    [273, 4, 1, strip],
    [277, 3, 1, 3],
    [278, 4, 1, page.height],
    [279, 4, 1, bytes],
    [284, 3, 1, 1],
  ];
  out.writeUInt16LE(TAGS, ifd);
  tags.forEach(([tag, type, count, value], k) => {
    const entry = ifd + 2 + k * 12;
    out.writeUInt16LE(tag, entry);
    out.writeUInt16LE(type, entry + 2);
    out.writeUInt32LE(count, entry + 4);
    if (type === 3 && count === 1) out.writeUInt16LE(value, entry + 8);
    else out.writeUInt32LE(value, entry + 8);
  });
  out.writeUInt32LE(next, ifd + 2 + TAGS * 12);
  for (let i = 0; i < 3; i++) out.writeUInt16LE(bits, bitsAt + 2 * i);
  writeSamples(out, page, strip, bits);
}

// pages: [{width, height, pixel: (x, y) => [r, g, b]}]; bits: 8 or 16. The first page is the
// file's first directory.
export function tiffRgb(pages, bits) {
  const bytes = pages.map((p) => p.width * p.height * 3 * (bits / 8));
  const starts = [];
  let at = 8;
  for (const size of bytes) {
    starts.push(at);
    at += IFD_BYTES + BITS_BYTES + size;
  }
  const out = Buffer.alloc(at);
  out.write("II", 0, "latin1");
  out.writeUInt16LE(42, 2);
  out.writeUInt32LE(8, 4);
  pages.forEach((page, n) =>
    writeDirectory(out, page, {
      ifd: starts[n],
      next: starts[n + 1] ?? 0,
      bytes: bytes[n],
      bits,
    }),
  );
  return out;
}
