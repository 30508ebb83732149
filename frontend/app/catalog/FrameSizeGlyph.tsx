import type { FrameSizeOption } from "./catalogOptions";
import {
  frameGlyphGeometry,
  GLYPH_VIEW_HEIGHT,
  GLYPH_VIEW_WIDTH,
} from "./frameGlyphGeometry";

interface FrameSizeGlyphProps {
  option: FrameSizeOption;
  selected: boolean;
}

export function FrameSizeGlyph({ option, selected }: FrameSizeGlyphProps) {
  const { outline, fill } = frameGlyphGeometry(option);
  return (
    <svg
      width="100%"
      height={60}
      viewBox={`0 0 ${GLYPH_VIEW_WIDTH} ${GLYPH_VIEW_HEIGHT}`}
      className="mx-auto block"
      aria-hidden="true"
    >
      <rect
        x={outline.x}
        y={outline.y}
        width={outline.width}
        height={outline.height}
        rx={outline.radius}
        fill="none"
        stroke={selected ? "#007aff" : "#d1d1d6"}
        strokeWidth={1.5}
      />
      <rect
        x={fill.x}
        y={fill.y}
        width={fill.width}
        height={fill.height}
        rx={fill.radius}
        fill={selected ? "#f0f8ff" : "#f5f5f7"}
      />
    </svg>
  );
}
