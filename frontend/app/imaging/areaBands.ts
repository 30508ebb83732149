// Bands of destination rows for a shrinking area resize that give the whole resize's bytes. The
// resize weighs source rows by a table made from the scale, row by row of the destination; a
// band resized from its own window of source rows gets its own table. The band's rows come out
// the same exactly when that table is the whole one's part, shifted: same source rows, same
// weights in the same order. That holds, if anywhere, for bands a whole number of periods high
// (the period of the scale as a fraction), which keep the scale's double itself; each such
// band's table is built and compared here, as the runtime builds it.

interface Weight {
  row: number;
  source: number;
  alpha: number;
}

// The runtime's table for one direction: for each destination row, the source rows it takes and
// their weights, in order.
export function areaTable(
  sourceSize: number,
  size: number,
  scale: number,
): Weight[] {
  const table: Weight[] = [];
  for (let row = 0; row < size; row++) {
    const from = row * scale;
    const to = from + scale;
    const cell = Math.min(scale, sourceSize - from);
    const last = Math.min(Math.floor(to), sourceSize - 1);
    const first = Math.min(Math.ceil(from), last);
    if (first - from > 1e-3) {
      table.push({
        row,
        source: first - 1,
        alpha: Math.fround((first - from) / cell),
      });
    }
    for (let source = first; source < last; source++) {
      table.push({ row, source, alpha: Math.fround(1.0 / cell) });
    }
    if (to - last > 1e-3) {
      table.push({
        row,
        source: last,
        alpha: Math.fround(Math.min(Math.min(to - last, 1), cell) / cell),
      });
    }
  }
  return table;
}

// The runtime's scale: the reciprocal of the size ratio.
const scaleOf = (sourceSize: number, size: number) => 1 / (size / sourceSize);

const gcd = (a: number, b: number): number => (b === 0 ? a : gcd(b, a % b));

export interface AreaBand {
  top: number;
  count: number;
  sourceTop: number;
  sourceRows: number;
}

function sameWeights(whole: Weight[], band: Weight[], at: AreaBand): boolean {
  return (
    whole.length === band.length &&
    whole.every(
      (weight, i) =>
        weight.row === band[i].row + at.top &&
        weight.source === band[i].source + at.sourceTop &&
        weight.alpha === band[i].alpha,
    )
  );
}

// The part of the whole table for the destination rows of the band, and the band with its
// source window.
function bandOf(table: Weight[], top: number, count: number) {
  const part = table.filter((w) => w.row >= top && w.row < top + count);
  const sources = part.map((w) => w.source);
  const sourceTop = Math.min(...sources);
  const band = {
    top,
    count,
    sourceTop,
    sourceRows: Math.max(...sources) + 1 - sourceTop,
  };
  return { part, band };
}

export interface AreaPlan {
  height: number;
  bands: AreaBand[];
}

// Bands of about `wanted` destination rows whose own resizes give the whole resize's rows, or
// null when the resize must stay whole.
export function areaBands(
  sourceRows: number,
  rows: number,
  wanted: number,
): AreaPlan | null {
  if (rows < 1 || rows >= sourceRows) return null;
  const scale = scaleOf(sourceRows, rows);
  if (Number.isInteger(scale)) return null;
  const period = rows / gcd(sourceRows, rows);
  const height = Math.max(1, Math.floor(wanted / period)) * period;
  if (height >= rows) return null;
  const table = areaTable(sourceRows, rows, scale);
  const bands: AreaBand[] = [];
  for (let top = 0; top < rows; top += height) {
    const { part, band } = bandOf(table, top, Math.min(height, rows - top));
    const own = areaTable(
      band.sourceRows,
      band.count,
      scaleOf(band.sourceRows, band.count),
    );
    if (!sameWeights(part, own, band)) return null;
    bands.push(band);
  }
  return { height, bands };
}
