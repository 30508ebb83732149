// Horizontal bands of a picture's rows, each with a window that reaches beyond its rows as far
// as the work done on it looks, so that the band's rows come out of the window exactly as they
// do out of the whole picture.
import type { Mat } from "./cv";

// The band's own rows and the window of the picture's rows it is made from.
export interface WindowBand {
  top: number;
  rows: number;
  windowTop: number;
  windowRows: number;
}

// `count` bands of nearly equal height over the picture's rows (fewer for a picture of fewer
// rows), with windows reaching `reach` rows beyond them.
export function windowBandsOf(
  height: number,
  count: number,
  reach: number,
): WindowBand[] {
  const n = Math.max(1, Math.min(count, height));
  return Array.from({ length: n }, (_, i) => {
    const top = Math.floor((i * height) / n);
    const end = Math.floor(((i + 1) * height) / n);
    const windowTop = Math.max(0, top - reach);
    const windowEnd = Math.min(height, end + reach);
    return {
      top,
      rows: end - top,
      windowTop,
      windowRows: windowEnd - windowTop,
    };
  });
}

// How many bands a picture is cut into: enough for every lane, and of at most about `bandBytes`
// each.
export function windowBandCount(
  image: Mat,
  lanes: number,
  bandBytes: number,
): number {
  const rowBytes = image.cols * image.channels();
  const rowsPerBand = Math.max(1, Math.floor(bandBytes / rowBytes));
  return Math.max(lanes, Math.ceil(image.rows / rowsPerBand));
}

const isCount = (value: unknown) =>
  Number.isInteger(value) && Number(value) >= 0;

export function isWindowBand(value: unknown): value is WindowBand {
  const band = value as Partial<WindowBand> | null;
  return (
    typeof band === "object" &&
    band !== null &&
    [band.top, band.rows, band.windowTop, band.windowRows].every(isCount) &&
    (band.windowTop as number) <= (band.top as number) &&
    (band.top as number) + (band.rows as number) <=
      (band.windowTop as number) + (band.windowRows as number)
  );
}

// One lane takes the next band waiting until none is left; a failed band ends only its lane,
// and the others go on with the bands still waiting. Every lane is waited for, so that no band
// is still being made once a failure is reported.
export async function runLanes<B>(
  queue: B[],
  lanes: ((band: B) => Promise<void>)[],
): Promise<void> {
  const outcomes = await Promise.allSettled(
    lanes.map(async (lane) => {
      for (let band = queue.shift(); band; band = queue.shift())
        await lane(band);
    }),
  );
  const failed = outcomes.find((o) => o.status === "rejected");
  if (failed) throw failed.reason;
}
