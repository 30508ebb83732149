// @vitest-environment node
import { describe, expect, it } from "vitest";
import { BitWriter } from "./jpegBitWriter";
import {
  canonicalCodes,
  TYPICAL_TABLES,
  type HuffmanTable,
} from "./jpegHuffman";

const DC_SYMBOLS = Array.from({ length: 12 }, (_, size) => size);
// End of block, sixteen zeros, and every run of 0..15 zeros before a value of 1..10 bits.
const AC_SYMBOLS = [
  0x00,
  0xf0,
  ...Array.from({ length: 160 }, (_, i) => ((i / 10) << 4) | ((i % 10) + 1)),
];

describe("the typical Huffman tables", () => {
  it.each([
    ["luminance DC", TYPICAL_TABLES[0].dc, DC_SYMBOLS],
    ["chrominance DC", TYPICAL_TABLES[1].dc, DC_SYMBOLS],
    ["luminance AC", TYPICAL_TABLES[0].ac, AC_SYMBOLS],
    ["chrominance AC", TYPICAL_TABLES[1].ac, AC_SYMBOLS],
  ])(
    "%s codes every symbol a baseline scan can hold, once",
    (_, table, symbols) => {
      expect(() => canonicalCodes(table)).not.toThrow();
      expect([...table.symbols].sort((a, b) => a - b)).toEqual(
        symbols.sort((a, b) => a - b),
      );
    },
  );
});

const table = (counts: number[], symbols: number): HuffmanTable => ({
  counts: Uint8Array.from([...counts, ...Array(16 - counts.length).fill(0)]),
  symbols: Uint8Array.from({ length: symbols }, (_, i) => i),
});

describe("canonicalCodes", () => {
  it("gives each length's codes after the shorter ones", () => {
    const { codes, lengths } = canonicalCodes(table([0, 1, 3], 4));
    expect([...codes]).toEqual([0b00, 0b010, 0b011, 0b100]);
    expect([...lengths]).toEqual([2, 3, 3, 3]);
  });

  it.each([
    ["more codes than a length has", table([3], 3), /more codes than fit/],
    [
      "the reserved 16-bit all-ones code",
      table([...Array(15).fill(1), 2], 17),
      /more codes than fit/,
    ],
    ["no codes", table([], 0), /lists 0 codes/],
    [
      "fewer symbols than codes",
      { ...table([2], 2), symbols: Uint8Array.of(0) },
      /lists 2 codes/,
    ],
  ])("refuses %s", (_, given, why) => {
    expect(() => canonicalCodes(given)).toThrow(why);
  });
});

type Step =
  | ["put", number, number]
  | ["coded", number, number, number, number]
  | ["marker", number];

describe("BitWriter", () => {
  it.each<[string, Step[], number[]]>([
    ["pads the last byte with 1-bits", [["put", 0b101, 3]], [0b10111111]],
    [
      "stuffs a 0x00 after a 0xFF byte",
      [
        ["put", 0x3ff, 10],
        ["put", 0, 6],
      ],
      [0xff, 0x00, 0xc0],
    ],
    [
      "pads to a whole byte before a marker and writes the marker unstuffed",
      [
        ["put", 0b1111, 4],
        ["marker", 0xd0],
        ["put", 0, 1],
      ],
      [0xff, 0x00, 0xff, 0xd0, 0x7f],
    ],
    ["writes only the low bits asked for", [["put", 0xabcd, 8]], [0xcd]],
    [
      "writes a code with a negative value's low bits",
      [["coded", 0b101, 3, -2, 2]],
      [0b10110111],
    ],
    [
      "writes a 16-bit code and 10 bits after it",
      [["coded", 0xfffe, 16, 0x155, 10]],
      [0xff, 0x00, 0xfe, 0x55, 0x7f],
    ],
  ])("%s", (_, steps, bytes) => {
    const writer = new BitWriter(1);
    for (const step of steps)
      if (step[0] === "put") writer.put(step[1], step[2]);
      else if (step[0] === "coded")
        writer.putCoded(step[1], step[2], step[3], step[4]);
      else writer.marker(step[1]);
    expect([...writer.finish()]).toEqual(bytes);
  });

  it("grows past its first capacity", () => {
    const writer = new BitWriter(1);
    for (let i = 0; i < 1000; i++) writer.put(i & 0x7f, 8);
    expect([...writer.finish()]).toEqual(
      Array.from({ length: 1000 }, (_, i) => i & 0x7f),
    );
  });
});
