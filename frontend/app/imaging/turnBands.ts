// The turn's map cut into bands of destination rows. warpAffine inverts the forward matrix and,
// for each destination row y, takes the row's first source point in 1/1024 pixel as
// round((m1 × y + m2) × 1024) and round((m4 × y + m5) × 1024), the rest of the row from m0 and
// m3 alone. A band from row `top` on gets the inverse itself with m2 and m5 replaced by the
// whole map's values at row `top`, so its first row is exact by construction; a later row that
// would round differently in the band (the doubles can differ in their last bit) starts a band
// of its own.

// The inverse of a forward 2 × 3 matrix, step for step as warpAffine computes it, so that the
// doubles are the same.
export function inverseMap(forward: readonly number[]): number[] {
  const [m0, m1, m2, m3, m4, m5] = forward;
  const determinant = m0 * m4 - m1 * m3;
  const d = determinant !== 0 ? 1 / determinant : 0;
  const a0 = m4 * d;
  const a1 = m1 * -d;
  const a3 = m3 * -d;
  const a4 = m0 * d;
  return [a0, a1, -a0 * m2 - a1 * m5, a3, a4, -a3 * m2 - a4 * m5];
}

// Rounding as the runtime's casts do it: halves to the even neighbour.
function roundEven(value: number): number {
  const rounded = Math.round(value);
  return rounded - value === 0.5 && rounded % 2 !== 0 ? rounded - 1 : rounded;
}

const SUBPIXELS = 1024;

// The fixed-point first source point of destination row y under an inverse map.
export function rowStart(map: readonly number[], y: number): number[] {
  return [
    roundEven((map[1] * y + map[2]) * SUBPIXELS),
    roundEven((map[4] * y + map[5]) * SUBPIXELS),
  ];
}

// The inverse map for the destination rows from top on, as an image of their own.
export function bandMap(map: readonly number[], top: number): number[] {
  return [
    map[0],
    map[1],
    map[1] * top + map[2],
    map[3],
    map[4],
    map[4] * top + map[5],
  ];
}

// How many of the count rows from top the band's map maps exactly as the whole map does; at
// least one.
export function exactRows(
  map: readonly number[],
  top: number,
  count: number,
): number {
  const band = bandMap(map, top);
  for (let y = 1; y < count; y++) {
    const [bx, by] = rowStart(band, y);
    const [wx, wy] = rowStart(map, top + y);
    if (bx !== wx || by !== wy) return y;
  }
  return count;
}
