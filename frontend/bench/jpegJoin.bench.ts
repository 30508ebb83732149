// @vitest-environment node
// Joining a page's band JPEGs: re-coding one band of 5100 x 512 px (what a worker does for each
// band) and joining the thirteen bands of a 5100 x 6656 px page. The band is the web view's
// 250 x 100 px test picture's coefficients repeated, so its entropy data has a photo's density
// (about 1.5 MB).
import { readFileSync } from "node:fs";
import { bench, describe } from "vitest";
import { joinBandScans, rescanBand } from "../app/imaging/jpegBands";
import { writeJpeg } from "../app/imaging/jpegFileWriter";
import { readHeader } from "../app/imaging/jpegHeader";
import { mcuLayout, readScan } from "../app/imaging/jpegScanReader";
import { ScanWriter } from "../app/imaging/jpegScanWriter";

const WIDTH = 5100;
const HEIGHT = 512;
const BANDS = 13;

function bandJpeg(): Uint8Array {
  const picture = new Uint8Array(
    readFileSync(
      new URL("../app/imaging/fixtures/jpegBands/whole.jpg", import.meta.url),
    ),
  );
  const header = readHeader(picture);
  const small = mcuLayout(header.frame);
  const mcus: Int16Array[] = [];
  readScan(picture, header, small, (blocks) => mcus.push(blocks.slice()));
  const frame = { ...header.frame, width: WIDTH, height: HEIGHT };
  const large = mcuLayout(frame);
  const writer = new ScanWriter(small.blockComponents, 3, 1 << 20);
  for (let row = 0; row < large.mcuRows; row++)
    for (let column = 0; column < large.mcusPerRow; column++)
      writer.writeMcu(
        mcus[
          (row % small.mcuRows) * small.mcusPerRow + (column % small.mcusPerRow)
        ],
      );
  return writeJpeg({
    ...header,
    frame,
    restartInterval: 0,
    entropy: [writer.finish()],
    markersBetween: [],
  });
}

const band = bandJpeg();
const scans = Array.from({ length: BANDS }, (_, n) => rescanBand(band, 32 * n));
console.log(
  `band JPEG ${(band.length / 1e6).toFixed(2)} MB, re-coded ${(scans[0].entropy.length / 1e6).toFixed(2)} MB`,
);

describe("page JPEG from bands", () => {
  bench("re-code one 5100 x 512 band", () => {
    rescanBand(band, 0);
  });
  bench("join 13 re-coded bands into a 5100 x 6656 page", () => {
    joinBandScans(scans);
  });
});
