// Puts a baseline JPEG together from its parts: the segments carried over, the frame, the typical
// Huffman tables, the restart interval, and the entropy data of one scan in pieces.
import type { Frame } from "./jpegHeader";
import { TYPICAL_TABLES } from "./jpegHuffman";
import { tableOf } from "./jpegScanWriter";

export interface JpegParts {
  appSegments: Uint8Array[];
  quantTables: Uint8Array[];
  frame: Frame;
  // MCUs per restart interval, 0 for none.
  restartInterval: number;
  // The scan's entropy data, with the marker to write after each piece but the last (RSTn).
  entropy: Uint8Array[];
  markersBetween: number[];
}

// Each table with its class (DC 0, AC 1) and id.
const HUFFMAN = TYPICAL_TABLES.flatMap(({ dc, ac }, id) => [
  { classAndId: id, table: dc },
  { classAndId: 0x10 | id, table: ac },
]);

const word = (value: number, what: string) => {
  if (!Number.isInteger(value) || value < 0 || value > 0xffff)
    throw new Error(`${what} ${value} does not fit a JPEG's 16 bits`);
  return [value >> 8, value & 255];
};

const segment = (code: number, body: number[] | Uint8Array) => [
  Uint8Array.of(0xff, code, ...word(body.length + 2, "a segment's length")),
  Uint8Array.from(body),
];

function frameHeader({ width, height, components }: Frame) {
  return segment(0xc0, [
    8,
    ...word(height, "the height"),
    ...word(width, "the width"),
    components.length,
    ...components.flatMap((c) => [c.id, (c.h << 4) | c.v, c.tq]),
  ]);
}

function huffmanTables() {
  const body = HUFFMAN.flatMap(({ classAndId, table }) => [
    classAndId,
    ...table.counts,
    ...table.symbols,
  ]);
  return segment(0xc4, body);
}

function scanHeader({ components }: Frame) {
  return segment(0xda, [
    components.length,
    ...components.flatMap((c, index) => [c.id, tableOf(index) * 0x11]),
    0,
    63,
    0,
  ]);
}

export function writeJpeg(parts: JpegParts): Uint8Array {
  const pieces: Uint8Array[] = [
    Uint8Array.of(0xff, 0xd8),
    ...parts.appSegments,
    ...parts.quantTables.flatMap((table) => segment(0xdb, table)),
    ...frameHeader(parts.frame),
    ...huffmanTables(),
    ...(parts.restartInterval
      ? segment(0xdd, word(parts.restartInterval, "the restart interval"))
      : []),
    ...scanHeader(parts.frame),
  ];
  parts.entropy.forEach((piece, index) => {
    pieces.push(piece);
    if (index < parts.markersBetween.length)
      pieces.push(Uint8Array.of(0xff, parts.markersBetween[index]));
  });
  pieces.push(Uint8Array.of(0xff, 0xd9));
  const file = new Uint8Array(pieces.reduce((sum, p) => sum + p.length, 0));
  let at = 0;
  for (const piece of pieces) {
    file.set(piece, at);
    at += piece.length;
  }
  return file;
}
