// The printed page cut into bands of rows that are drawn here one after another and encoded
// beside this thread, a few at a time, then joined into the page's one JPEG. No canvas of the
// page's size exists meanwhile, and no encoder holds more than a band.
import { runLanes } from "../imaging/windowBands";

// The JPEG encoder codes 4:2:0 pictures in blocks of 16 rows: a band that starts on a multiple
// of them is coded exactly as the same rows of the whole page.
export const MCU_ROWS = 16;

// A band of a Letter page at 600 dpi is 5 MiB of RGBA; its encoding about twice that.
export const PAGE_BAND_ROWS = 256;

export interface PageBand {
  index: number;
  top: number;
  rows: number;
}

// The page's rows in bands of `bandRows` (a multiple of the encoder's block rows), the last one
// what remains.
export function pageBandsOf(
  height: number,
  bandRows = PAGE_BAND_ROWS,
): PageBand[] {
  if (!Number.isInteger(bandRows) || bandRows <= 0 || bandRows % MCU_ROWS)
    throw new Error(`A page band of ${bandRows} rows is not whole blocks`);
  const count = Math.ceil(Math.max(0, height) / bandRows);
  return Array.from({ length: count }, (_, index) => {
    const top = index * bandRows;
    return { index, top, rows: Math.min(bandRows, height - top) };
  });
}

// One band encoded beside this thread; the lane takes the drawn band over.
export type BandLane<Drawn, Scan> = (
  drawn: Drawn,
  band: PageBand,
) => Promise<Scan>;

// The bands drawn in page order, each as soon as a lane is free for it, so that no more bands
// than lanes are drawn and not yet encoded; their scans in page order, however the lanes finish.
// The first band that fails ends the drawing: no band is drawn after it.
export async function scansInBands<Drawn, Scan>(
  bands: PageBand[],
  draw: (band: PageBand) => Drawn,
  lanes: BandLane<Drawn, Scan>[],
): Promise<Scan[]> {
  if (lanes.length === 0) throw new Error("No band encoder is running");
  const scans: Scan[] = [];
  const waiting = [...bands];
  await runLanes(
    waiting,
    lanes.map((lane) => async (band) => {
      try {
        scans[band.index] = await lane(draw(band), band);
      } catch (error) {
        waiting.length = 0;
        throw error;
      }
    }),
  );
  return scans;
}

// How the page's JPEG is made: in bands, or whole when it fits in one band or when anything on
// the banded road fails.
export interface PageEncoding<Drawn, Scan> {
  height: number;
  draw: (band: PageBand) => Drawn;
  lanes: () => BandLane<Drawn, Scan>[];
  join: (scans: Scan[]) => Uint8Array;
  whole: () => Promise<Uint8Array>;
}

export const BANDS_FAILED =
  "The page could not be encoded in bands, encoding it whole:";

export async function encodedPage<Drawn, Scan>(
  encoding: PageEncoding<Drawn, Scan>,
): Promise<Uint8Array> {
  const bands = pageBandsOf(encoding.height);
  if (bands.length < 2) return encoding.whole();
  try {
    const scans = await scansInBands(bands, encoding.draw, encoding.lanes());
    return encoding.join(scans);
  } catch (error) {
    console.warn(BANDS_FAILED, error);
    return encoding.whole();
  }
}
