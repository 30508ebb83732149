// What a print put on paper, measured from the job's document on the private CUPS scheduler.
//
//   const cups = readCupsEnv(process.env.VELMORA_CUPS_ENV);   // harness.mjs
//   const before = await lastJobId(cups);
//   ... print through the application ...
//   const job = await waitForJob(cups, before);     // {id, queue}: the first job after `before`
//   const page = await measurePage(jobDocument(cups, job.id));
//   page.widthMm, page.heightMm                      // the sheet
//   page.photo                                       // box of every non-white pixel, or null
//   page.box(isRed)                                  // box of the pixels a test accepts, or null
//   page.colorAt(xMm, yMm)                           // [r, g, b] at a point of the sheet
//   await page.savePng("name.png")                   // the rendering, as a test artifact
//
// A box is {left, top, right, bottom, width, height} in millimetres: left and top from the
// sheet's left and top edges, right and bottom from its right and bottom edges. A round mark
// drawn into a test photo measures as page.box(isRed) (or another colour test of [r, g, b]):
// its width and height are the circle's on paper. The page is rendered at 200 dpi (0.127 mm a
// pixel) unless measurePage is given {dpi}.
//
// A refused print leaves no job: lastJobId(cups) is unchanged after it.
//
// Queues of the scheduler (tests/printing/cups_test_server.sh): "test-ipp" (the default; 600 dpi,
// margins left/right 6.35 mm, top 1.02 mm, bottom 11.68 mm, no custom sizes), "test-600x300",
// "test-1200", "test-custom" (also any size up to 8.5 x 14 in), "test-poster" (also any size up
// to 20 x 30 in). pdfImages(pdf) lists the document's images: [{width, height}] in pixels.
// setDefaultQueue(cups, name)
// makes another queue the default for an application started afterwards and gives the function
// that makes test-ipp the default again.
import { execFile } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";
import { ARTIFACTS, waitFor } from "./harness.mjs";

const run = promisify(execFile);
const MM_PER_INCH = 25.4;
// A pixel lighter than this on every channel counts as paper.
const WHITE = 245;

export const isRed = ([r, g, b]) => r > 160 && g < 100 && b < 100;
export const isNotWhite = ([r, g, b]) => r < WHITE || g < WHITE || b < WHITE;

const cupsEnv = (cups) => ({
  ...process.env,
  CUPS_SERVER: cups.CUPS_SERVER,
  HOME: cups.CUPS_TEST_HOME,
});

// The scheduler's jobs as lpstat lists them: [{queue, id}].
async function jobs(cups, which) {
  const { stdout } = await run("lpstat", ["-W", which, "-o"], {
    env: cupsEnv(cups),
  });
  return stdout
    .split("\n")
    .map((line) => line.match(/^(\S+)-(\d+)\s/))
    .filter(Boolean)
    .map((match) => ({ queue: match[1], id: Number(match[2]) }));
}

// The highest job id the scheduler has given, on any queue (0 before the first job).
export async function lastJobId(cups) {
  return Math.max(0, ...(await jobs(cups, "all")).map((job) => job.id));
}

// Waits until the first job after `afterId` has completed: {id, queue}.
export function waitForJob(cups, afterId) {
  return waitFor(
    `a completed job after job ${afterId}`,
    async () =>
      (await jobs(cups, "completed")).find((job) => job.id === afterId + 1),
    200,
  );
}

// The document of a job exactly as the application submitted it (the scheduler keeps it).
export function jobDocument(cups, id) {
  return join(
    cups.CUPS_TEST_ROOT,
    "spool",
    `d${String(id).padStart(5, "0")}-001`,
  );
}

export async function setDefaultQueue(cups, queue) {
  await run("lpadmin", ["-d", queue], { env: cupsEnv(cups) });
  return () => run("lpadmin", ["-d", "test-ipp"], { env: cupsEnv(cups) });
}

export async function pdfImages(pdf) {
  const { stdout } = await run("pdfimages", ["-list", pdf]);
  return stdout
    .split("\n")
    .slice(2)
    .map((line) => line.trim().split(/\s+/))
    .filter((fields) => fields.length >= 14)
    .map((fields) => ({ width: Number(fields[3]), height: Number(fields[4]) }));
}

// A binary PPM (P6, 8 bits): {width, height, rgb}.
function readPpm(bytes) {
  const fields = [];
  let at = 0;
  const space = (i) => /\s/.test(String.fromCharCode(bytes[i]));
  while (fields.length < 4) {
    while (space(at)) at += 1;
    const start = at;
    while (!space(at)) at += 1;
    fields.push(bytes.subarray(start, at).toString("latin1"));
  }
  if (fields[0] !== "P6" || fields[3] !== "255")
    throw new Error(`not an 8-bit PPM: ${fields.join(" ")}`);
  return {
    width: Number(fields[1]),
    height: Number(fields[2]),
    rgb: bytes.subarray(at + 1),
  };
}

async function sheetPoints(pdf) {
  const { stdout } = await run("pdfinfo", [pdf]);
  const size = stdout.match(/Page size:\s+([\d.]+) x ([\d.]+) pts/);
  if (!size) throw new Error(`no page size in ${pdf}:\n${stdout}`);
  return [Number(size[1]), Number(size[2])];
}

async function render(pdf, dpi) {
  const dir = mkdtempSync(join(tmpdir(), "velmora-printed-"));
  try {
    const stem = join(dir, "page");
    await run("pdftoppm", [
      "-r",
      String(dpi),
      "-f",
      "1",
      "-l",
      "1",
      "-singlefile",
      pdf,
      stem,
    ]);
    return readPpm(readFileSync(`${stem}.ppm`));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// Renders the first page of the PDF and measures it (see the top of this file).
export async function measurePage(pdf, { dpi = 200 } = {}) {
  const [widthPt, heightPt] = await sheetPoints(pdf);
  const image = await render(pdf, dpi);
  const mmPerPixel = MM_PER_INCH / dpi;
  const widthMm = (widthPt / 72) * MM_PER_INCH;
  const heightMm = (heightPt / 72) * MM_PER_INCH;
  const pixel = (x, y) => {
    const i = (y * image.width + x) * 3;
    return [image.rgb[i], image.rgb[i + 1], image.rgb[i + 2]];
  };
  const box = (accepts) => {
    let left = Infinity;
    let top = Infinity;
    let right = -1;
    let bottom = -1;
    for (let y = 0; y < image.height; y += 1)
      for (let x = 0; x < image.width; x += 1)
        if (accepts(pixel(x, y))) {
          left = Math.min(left, x);
          right = Math.max(right, x);
          top = Math.min(top, y);
          bottom = y;
        }
    if (right < 0) return null;
    return {
      left: left * mmPerPixel,
      top: top * mmPerPixel,
      right: widthMm - (right + 1) * mmPerPixel,
      bottom: heightMm - (bottom + 1) * mmPerPixel,
      width: (right + 1 - left) * mmPerPixel,
      height: (bottom + 1 - top) * mmPerPixel,
    };
  };
  return {
    widthMm,
    heightMm,
    photo: box(isNotWhite),
    box,
    colorAt: (xMm, yMm) =>
      pixel(
        Math.min(image.width - 1, Math.floor(xMm / mmPerPixel)),
        Math.min(image.height - 1, Math.floor(yMm / mmPerPixel)),
      ),
    async savePng(name) {
      mkdirSync(ARTIFACTS, { recursive: true });
      const stem = join(ARTIFACTS, name.replace(/\.png$/, ""));
      await run("pdftoppm", [
        "-r",
        "50",
        "-f",
        "1",
        "-l",
        "1",
        "-singlefile",
        "-png",
        pdf,
        stem,
      ]);
    },
  };
}
