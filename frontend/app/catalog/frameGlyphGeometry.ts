import type { FrameSizeOption } from "./catalogOptions";

export const GLYPH_VIEW_WIDTH = 16.8;
export const GLYPH_VIEW_HEIGHT = 20;
const INSET = 1.5;

export interface GlyphRect {
  x: number;
  y: number;
  width: number;
  height: number;
  radius: number;
}

const side = (inches: number | undefined) => Math.max(0.1, inches || 1);

// The tile's box keeps the 4:5 shape of a 16 × 20 inch frame drawn at 80 %, and grows only with
// the smaller of the two ratios, so small frames share one minimum box.
export function frameGlyphGeometry(option: FrameSizeOption): {
  outline: GlyphRect;
  fill: GlyphRect;
} {
  const w0 = side(option.width_inches);
  const h0 = side(option.height_inches);
  const scale = Math.max(0.1, Math.min(w0 / 16, h0 / 20));
  const width = Math.max(8, 12.8 * scale);
  const height = Math.max(8, 16 * scale);
  const radius = Math.max(1, 2 * scale);
  const x = (GLYPH_VIEW_WIDTH - width) / 2;
  const y = (GLYPH_VIEW_HEIGHT - height) / 2;
  return {
    outline: { x, y, width, height, radius },
    fill: {
      x: x + INSET,
      y: y + INSET,
      width: Math.max(1, width - 2 * INSET),
      height: Math.max(1, height - 2 * INSET),
      radius: 0.8 * radius,
    },
  };
}
