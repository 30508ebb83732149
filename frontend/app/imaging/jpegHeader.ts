// The marker segments of a baseline JPEG up to its scan: what decoding the scan's entropy data
// needs, and what a file joined from bands carries over unchanged.
import { canonicalCodes, type HuffmanTable } from "./jpegHuffman";

export interface FrameComponent {
  id: number;
  h: number;
  v: number;
  tq: number;
}

export interface Frame {
  width: number;
  height: number;
  components: FrameComponent[];
}

export interface JpegHeader {
  frame: Frame;
  // DQT payloads and whole APPn segments (marker included), in file order.
  quantTables: Uint8Array[];
  appSegments: Uint8Array[];
  restartInterval: number;
  // Each frame component's tables in the scan, in frame order.
  dcTables: HuffmanTable[];
  acTables: HuffmanTable[];
  entropyStart: number;
}

interface Parsed {
  frame?: Frame;
  quantTables: Uint8Array[];
  quantDefined: boolean[];
  appSegments: Uint8Array[];
  huffman: (HuffmanTable | undefined)[];
  restartInterval: number;
}

const SOF0 = 0xc0;
const DHT = 0xc4;
const DAC = 0xcc;
const SOS = 0xda;
const DQT = 0xdb;
const DRI = 0xdd;
const COM = 0xfe;

const NOT_BASELINE: Record<number, string> = {
  0xc1: "extended sequential",
  0xc2: "progressive",
  0xc3: "lossless",
  0xc5: "hierarchical",
  0xc6: "hierarchical progressive",
  0xc7: "hierarchical lossless",
  0xc9: "arithmetic-coded",
  0xca: "arithmetic-coded progressive",
  0xcb: "arithmetic-coded lossless",
  0xcd: "arithmetic-coded hierarchical",
  0xce: "arithmetic-coded hierarchical progressive",
  0xcf: "arithmetic-coded hierarchical lossless",
  [DAC]: "arithmetic-coded",
};

export const u16 = (bytes: Uint8Array, at: number) =>
  (bytes[at] << 8) | bytes[at + 1];

const hex = (code: number) => `0xFF${code.toString(16).toUpperCase()}`;

const corrupt = (what: string) => new Error(`corrupt JPEG: ${what}`);

// The marker at `at` (fill bytes skipped): its code and where its segment starts.
function markerAt(jpeg: Uint8Array, at: number) {
  if (at >= jpeg.length)
    throw new Error("truncated JPEG: it ends before its scan");
  if (jpeg[at] !== 0xff) throw corrupt(`no marker at byte ${at}`);
  while (jpeg[at + 1] === 0xff) at++;
  if (at + 1 >= jpeg.length)
    throw new Error("truncated JPEG: it ends before its scan");
  const code = jpeg[at + 1];
  if (code === 0) throw corrupt(`no marker at byte ${at}`);
  return { code, at };
}

export function readHeader(jpeg: Uint8Array): JpegHeader {
  if (jpeg.length < 2 || jpeg[0] !== 0xff || jpeg[1] !== 0xd8)
    throw new Error("not a JPEG: it does not start with SOI");
  const parsed: Parsed = {
    quantTables: [],
    quantDefined: [false, false, false, false],
    appSegments: [],
    huffman: [],
    restartInterval: 0,
  };
  for (let next = 2; ;) {
    const { code, at } = markerAt(jpeg, next);
    if (at + 4 > jpeg.length)
      throw new Error("truncated JPEG: it ends inside a marker segment");
    const end = at + 2 + u16(jpeg, at + 2);
    if (end < at + 4) throw corrupt(`segment ${hex(code)} is too short`);
    if (end > jpeg.length)
      throw new Error("truncated JPEG: it ends inside a marker segment");
    const body = jpeg.subarray(at + 4, end);
    if (code === SOS) return scanHeader(parsed, body, end);
    if (code >= 0xe0 && code <= 0xef)
      parsed.appSegments.push(jpeg.slice(at, end));
    else readSegment(parsed, code, body);
    next = end;
  }
}

function readSegment(parsed: Parsed, code: number, body: Uint8Array) {
  if (code in NOT_BASELINE)
    throw new Error(
      `not a baseline JPEG: ${NOT_BASELINE[code]} coding (${hex(code)})`,
    );
  if (code === SOF0) readFrame(parsed, body);
  else if (code === DQT) readQuantTables(parsed, body);
  else if (code === DHT) readHuffmanTables(parsed, body);
  else if (code === DRI) {
    if (body.length !== 2) throw corrupt("DRI segment of the wrong length");
    parsed.restartInterval = u16(body, 0);
  } else if (code !== COM)
    throw corrupt(`unexpected marker ${hex(code)} before the scan`);
}

function readFrame(parsed: Parsed, body: Uint8Array) {
  if (parsed.frame) throw corrupt("more than one frame header");
  if (body.length < 6) throw corrupt("frame header too short");
  if (body[0] !== 8)
    throw new Error(`not a baseline JPEG: ${body[0]}-bit samples`);
  const count = body[5];
  if (count < 1 || count > 4 || body.length !== 6 + 3 * count)
    throw corrupt(`frame header with ${count} components`);
  const components: FrameComponent[] = [];
  for (let c = 0; c < count; c++) {
    const at = 6 + 3 * c;
    const component = {
      id: body[at],
      h: body[at + 1] >> 4,
      v: body[at + 1] & 15,
      tq: body[at + 2],
    };
    const { h, v } = component;
    if (h < 1 || h > 4 || v < 1 || v > 4 || component.tq > 3)
      throw corrupt(
        `component ${component.id}: sampling ${h}x${v}, DQT table ${component.tq}`,
      );
    if (components.some((other) => other.id === component.id))
      throw corrupt(`component id ${component.id} given twice`);
    components.push(component);
  }
  const frame = { width: u16(body, 3), height: u16(body, 1), components };
  if (frame.height === 0)
    throw new Error("unsupported JPEG: its height follows the scan (DNL)");
  if (frame.width === 0) throw corrupt("frame width 0");
  const blocks = components.reduce((sum, each) => sum + each.h * each.v, 0);
  if (count > 1 && blocks > 10)
    throw corrupt(`${blocks} blocks in an MCU, more than 10`);
  parsed.frame = frame;
}

function readQuantTables(parsed: Parsed, body: Uint8Array) {
  for (let at = 0; at < body.length;) {
    const precision = body[at] >> 4;
    const id = body[at] & 15;
    if (precision > 1 || id > 3) throw corrupt("DQT table id or precision");
    at += 1 + 64 * (precision + 1);
    if (at > body.length) throw corrupt("DQT segment too short");
    parsed.quantDefined[id] = true;
  }
  parsed.quantTables.push(body.slice());
}

function readHuffmanTables(parsed: Parsed, body: Uint8Array) {
  for (let at = 0; at < body.length;) {
    const tableClass = body[at] >> 4;
    const id = body[at] & 15;
    if (tableClass > 1 || id > 3) throw corrupt("DHT table class or id");
    if (at + 17 > body.length) throw corrupt("DHT segment too short");
    const counts = body.slice(at + 1, at + 17);
    const total = counts.reduce((sum, count) => sum + count, 0);
    if (at + 17 + total > body.length) throw corrupt("DHT segment too short");
    const table = { counts, symbols: body.slice(at + 17, at + 17 + total) };
    canonicalCodes(table);
    parsed.huffman[tableClass * 4 + id] = table;
    at += 17 + total;
  }
}

// The scan must be the file's only one: all components interleaved in frame order, every
// coefficient at full precision.
function scanHeader(parsed: Parsed, body: Uint8Array, entropyStart: number) {
  const { frame } = parsed;
  if (!frame) throw corrupt("scan before the frame header");
  const count = body[0];
  if (count !== frame.components.length || body.length !== 4 + 2 * count)
    throw new Error(
      "unsupported JPEG: its first scan does not hold every component",
    );
  const dcTables: HuffmanTable[] = [];
  const acTables: HuffmanTable[] = [];
  frame.components.forEach((component, c) => {
    const at = 1 + 2 * c;
    if (body[at] !== component.id)
      throw corrupt("scan components differ from the frame's");
    const dcId = body[at + 1] >> 4;
    const acId = body[at + 1] & 15;
    const dc = parsed.huffman[dcId];
    const ac = parsed.huffman[4 + acId];
    if (dcId > 3 || acId > 3 || !dc || !ac)
      throw corrupt("scan uses an undefined Huffman table");
    if (!parsed.quantDefined[component.tq])
      throw corrupt(`component ${component.id} uses an undefined DQT table`);
    dcTables.push(dc);
    acTables.push(ac);
  });
  const spectral = body.subarray(1 + 2 * count);
  if (spectral[0] !== 0 || spectral[1] !== 63 || spectral[2] !== 0)
    throw new Error("not a baseline JPEG: its scan is not sequential");
  return {
    frame,
    quantTables: parsed.quantTables,
    appSegments: parsed.appSegments,
    restartInterval: parsed.restartInterval,
    dcTables,
    acTables,
    entropyStart,
  };
}
