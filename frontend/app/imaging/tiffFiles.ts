// Small uncompressed TIFF files written byte by byte for tests: any page count, 8 or 16 bits,
// grey, RGB or RGBA, either byte order.
export interface TiffPage {
  width: number;
  height: number;
  bits: 8 | 16;
  channels: 1 | 3 | 4;
  // One value per sample, row by row, in the page's bit depth.
  samples: number[];
}

const SHORT = 3;
const LONG = 4;

interface Entry {
  tag: number;
  type: typeof SHORT | typeof LONG;
  values: number[];
}

function entriesOf(page: TiffPage, stripOffset: number): Entry[] {
  const bytes = page.samples.length * (page.bits / 8);
  const entries: Entry[] = [
    { tag: 256, type: LONG, values: [page.width] },
    { tag: 257, type: LONG, values: [page.height] },
    {
      tag: 258,
      type: SHORT,
      values: Array(page.channels).fill(page.bits),
    },
    { tag: 259, type: SHORT, values: [1] },
    { tag: 262, type: SHORT, values: [page.channels === 1 ? 1 : 2] },
    { tag: 273, type: LONG, values: [stripOffset] },
    { tag: 277, type: SHORT, values: [page.channels] },
    { tag: 278, type: LONG, values: [page.height] },
    { tag: 279, type: LONG, values: [bytes] },
    { tag: 284, type: SHORT, values: [1] },
  ];
  // Unassociated alpha.
  if (page.channels === 4) entries.push({ tag: 338, type: SHORT, values: [2] });
  return entries;
}

const sizeOf = (entry: Entry) =>
  entry.values.length * (entry.type === SHORT ? 2 : 4);
const ifdBytes = (count: number) => 2 + count * 12 + 4;

class Writer {
  readonly view: DataView;
  constructor(
    readonly buffer: ArrayBuffer,
    private readonly little: boolean,
  ) {
    this.view = new DataView(buffer);
  }
  short(at: number, value: number) {
    this.view.setUint16(at, value, this.little);
  }
  long(at: number, value: number) {
    this.view.setUint32(at, value, this.little);
  }
  value(at: number, type: Entry["type"], value: number) {
    if (type === SHORT) this.short(at, value);
    else this.long(at, value);
  }
}

interface Layout {
  ifd: number;
  extra: number;
  strip: number;
  end: number;
}

function layoutOf(pages: TiffPage[]): Layout[] {
  let at = 8;
  return pages.map((page) => {
    const count = entriesOf(page, 0).length;
    const extra = at + ifdBytes(count);
    const extraBytes = entriesOf(page, 0)
      .map(sizeOf)
      .filter((size) => size > 4)
      .reduce((a, b) => a + b, 0);
    const strip = extra + extraBytes;
    const end = strip + page.samples.length * (page.bits / 8);
    const layout = { ifd: at, extra, strip, end: end + (end % 2) };
    at = layout.end;
    return layout;
  });
}

function writePage(w: Writer, page: TiffPage, place: Layout, next: number) {
  const entries = entriesOf(page, place.strip);
  w.short(place.ifd, entries.length);
  let extra = place.extra;
  entries.forEach((entry, i) => {
    const at = place.ifd + 2 + i * 12;
    w.short(at, entry.tag);
    w.short(at + 2, entry.type);
    w.long(at + 4, entry.values.length);
    const step = entry.type === SHORT ? 2 : 4;
    let target = at + 8;
    if (sizeOf(entry) > 4) {
      w.long(at + 8, extra);
      target = extra;
      extra += sizeOf(entry);
    }
    entry.values.forEach((v, k) => w.value(target + k * step, entry.type, v));
  });
  w.long(place.ifd + 2 + entries.length * 12, next);
  page.samples.forEach((sample, k) => {
    if (page.bits === 8) w.view.setUint8(place.strip + k, sample);
    else w.short(place.strip + 2 * k, sample);
  });
}

export function tiffFile(pages: TiffPage[], littleEndian = true): ArrayBuffer {
  const layouts = layoutOf(pages);
  const w = new Writer(new ArrayBuffer(layouts.at(-1)?.end ?? 8), littleEndian);
  w.view.setUint8(0, littleEndian ? 0x49 : 0x4d);
  w.view.setUint8(1, littleEndian ? 0x49 : 0x4d);
  w.short(2, 42);
  w.long(4, layouts[0]?.ifd ?? 0);
  pages.forEach((page, i) =>
    writePage(w, page, layouts[i], layouts[i + 1]?.ifd ?? 0),
  );
  return w.buffer;
}

export function tiffDataUrl(pages: TiffPage[], littleEndian = true): string {
  const bytes = new Uint8Array(tiffFile(pages, littleEndian));
  let text = "";
  for (const byte of bytes) text += String.fromCharCode(byte);
  return `data:image/tif;base64,${btoa(text)}`;
}
