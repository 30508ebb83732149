import { describe, expect, it } from "vitest";
import { DEFAULT_FRAME_SIZES } from "./catalogOptions";
import { frameGlyphGeometry } from "./frameGlyphGeometry";
import { customFrame } from "./testing/catalogShell";

const [f4x6, f5x7, f8x10, f85x11, f11x14, f16x20] = DEFAULT_FRAME_SIZES;

describe("frameGlyphGeometry", () => {
  it.each([
    ["4×6", f4x6, 8, 8],
    ["5×7", f5x7, 8, 8],
    ["8×10", f8x10, 8, 8],
    ["8.5×11", f85x11, 8, 8.5],
    ["11×14", f11x14, 8.8, 11],
    ["16×20", f16x20, 12.8, 16],
    ["a frame without sides", customFrame("none", 0, 0), 8, 8],
    ["a wide frame keeps the 4:5 box", customFrame("wide", 40, 20), 12.8, 16],
  ])("draws %s as a centred box", (_, option, width, height) => {
    const { outline, fill } = frameGlyphGeometry(option);
    expect(outline.width).toBeCloseTo(width, 9);
    expect(outline.height).toBeCloseTo(height, 9);
    expect(outline.x).toBeCloseTo((16.8 - width) / 2, 9);
    expect(outline.y).toBeCloseTo((20 - height) / 2, 9);
    expect(fill.x).toBeCloseTo(outline.x + 1.5, 9);
    expect(fill.width).toBeCloseTo(width - 3, 9);
    expect(fill.height).toBeCloseTo(height - 3, 9);
  });

  it.each([
    ["the smallest frames", f4x6, 1],
    ["16×20", f16x20, 2],
  ])("rounds the corners of %s by %s units", (_, option, radius) => {
    const { outline, fill } = frameGlyphGeometry(option);
    expect(outline.radius).toBeCloseTo(radius, 9);
    expect(fill.radius).toBeCloseTo(0.8 * radius, 9);
  });
});
