import type { PageOrientation } from "./printSettings";

export interface PaperSize {
  name: string;
  width_mm: number;
  height_mm: number;
  description: string;
}

export const CUSTOM_PAPER = "Custom";

// Every named size lists its shorter side first; the last row stands for a size of the user's own.
export const PAPER_SIZES: readonly PaperSize[] = [
  {
    name: 'Wallet (2.5×3.5")',
    width_mm: 63.5,
    height_mm: 88.9,
    description: "Small portrait photos",
  },
  {
    name: '3×5"',
    width_mm: 76.2,
    height_mm: 127,
    description: "ID cards, small prints",
  },
  {
    name: '4×6"',
    width_mm: 101.6,
    height_mm: 152.4,
    description: "Standard photo prints",
  },
  {
    name: '5×7"',
    width_mm: 127,
    height_mm: 177.8,
    description: "Medium portrait photos",
  },
  {
    name: '8×10"',
    width_mm: 203.2,
    height_mm: 254,
    description: "Large portrait photos",
  },
  {
    name: '8.5×11" (Letter)',
    width_mm: 215.9,
    height_mm: 279.4,
    description: "Document size prints",
  },
  {
    name: '11×14"',
    width_mm: 279.4,
    height_mm: 355.6,
    description: "Professional portraits",
  },
  {
    name: '16×20"',
    width_mm: 406.4,
    height_mm: 508,
    description: "Gallery display size",
  },
  {
    name: '20×30"',
    width_mm: 508,
    height_mm: 762,
    description: "Large exhibition prints",
  },
  {
    name: CUSTOM_PAPER,
    width_mm: 0,
    height_mm: 0,
    description: "Define custom size",
  },
];

// The first row with these sides in either order, so a size turned to landscape keeps its name.
export function findPaperSize(
  width: number,
  height: number,
): PaperSize | undefined {
  return PAPER_SIZES.find(
    (size) =>
      (size.width_mm === width && size.height_mm === height) ||
      (size.width_mm === height && size.height_mm === width),
  );
}

// The two sides laid out for the orientation: the longer one across for landscape.
export function orientSides(
  a: number,
  b: number,
  orientation: PageOrientation,
): { paper_width_mm: number; paper_height_mm: number } {
  const shorter = Math.min(a, b);
  const longer = Math.max(a, b);
  return orientation === "Landscape"
    ? { paper_width_mm: longer, paper_height_mm: shorter }
    : { paper_width_mm: shorter, paper_height_mm: longer };
}
