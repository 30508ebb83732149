// The print analysis made in horizontal bands: each band's tally from a window of its own, the
// tallies added up, and the analysis drawn from their sum. The sums, counts and histograms add
// up exactly, so the analysis is the whole photo's. Only bands of a few megabytes exist at a
// time, and the bands can be shared between workers.
import {
  addTallies,
  ANALYSIS_REACH_ROWS,
  EMPTY_TALLY,
  tallyOfWindow,
  type BandTally,
} from "./analysisTally";
import type { CV, Mat } from "./cv";
import { analysisOfTally, type ImageAnalysis } from "./printMeasures";
import { withRows } from "./rowBands";
import {
  runLanes,
  windowBandCount,
  windowBandsOf,
  type WindowBand,
} from "./windowBands";

// Bands of about this many bytes of the photo: each measure's temporaries are then of this size
// rather than of the whole photo's.
export const ANALYSIS_BAND_BYTES = 4 * 1024 * 1024;

export function analysisBandsOf(
  image: Mat,
  lanes: number,
  bandBytes: number = ANALYSIS_BAND_BYTES,
): WindowBand[] {
  const count = windowBandCount(image, lanes, bandBytes);
  return windowBandsOf(image.rows, count, ANALYSIS_REACH_ROWS);
}

// The tally of a band made here, from a view of its window.
export function tallyHere(cv: CV, image: Mat, band: WindowBand): BandTally {
  return withRows(cv, image, band.windowTop, band.windowRows, (window) =>
    tallyOfWindow(cv, window, band, image.rows),
  );
}

// The analysis of a 1-, 3- or 4-channel photo, band after band on this thread; throws when a
// measurement other than a detector fails.
export function measureForPrint(
  cv: CV,
  image: Mat,
  bandBytes: number = ANALYSIS_BAND_BYTES,
): ImageAnalysis {
  const tally = analysisBandsOf(image, 1, bandBytes)
    .map((band) => tallyHere(cv, image, band))
    .reduce(addTallies, EMPTY_TALLY);
  return analysisOfTally(cv, image, tally);
}

// Makes one band's tally: given the whole photo (which it may read but must not keep or change)
// and the band.
export type BandTallier = (image: Mat, band: WindowBand) => Promise<BandTally>;

// `measureForPrint` with the bands shared between the lanes given, each lane one band at a
// time. A lane that hands its bands elsewhere is listed once for each band it may have on its
// way.
export async function measureInBands(
  cv: CV,
  image: Mat,
  lanes: BandTallier[],
  bandBytes: number = ANALYSIS_BAND_BYTES,
): Promise<ImageAnalysis> {
  let tally = EMPTY_TALLY;
  await runLanes(
    analysisBandsOf(image, lanes.length, bandBytes),
    lanes.map((lane) => async (band) => {
      // The sum is read only once the band's tally is in: other lanes add theirs meanwhile.
      const part = await lane(image, band);
      tally = addTallies(tally, part);
    }),
  );
  return analysisOfTally(cv, image, tally);
}
