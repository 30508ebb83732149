// Prints in the real application, to the queues of a private CUPS scheduler: 6, 24 and 48 MP
// JPEG originals on Letter at 300 dpi (a queue the bench adds), 12 and 24 MP at 600 dpi, a 12 MP
// TIFF original at 600 dpi, and the 12 MP JPEG on the 1200 dpi queue (composed at 600 dpi,
// scaled to the device by the back end). Each case prints 3 times in a row and gives the median
// time from pressing Print to the success notice, the longest time the page thread went without
// running a queued timer meanwhile (how long the page could not answer), and the web process's
// memory: its resident size before the first print, its peak during the prints, and its
// resident size sampled until 60 s after the last, with when it came back within 200 MB of
// where it was before the first. Beside each case, bench/print_floor makes the same page from
// the same file with the same steps natively, with fresh memory and with memory reused, and
// the print is given as a multiple of each. The cases run one after another in one page, the
// photo and the queue chosen as a user chooses them. A table of every case ends the run.
// BENCH_CASES (a regular expression) picks cases by their label.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import {
  callFromPage,
  choosePrintPanelEntry,
  makeProfile,
  readCupsEnv,
  startApp,
  startX,
  waitFor,
  waitUntilRevealed,
} from "../tests/e2e/harness.mjs";
import { DRAW_PHOTO } from "./drawn_photo.mjs";
import { tiffRgb } from "../tests/e2e/tiff_file.mjs";
import {
  MIB,
  residentOf,
  residentSamples,
  sampledPeak,
  webProcessOf,
} from "./web_process.mjs";

const PRINTS = 3;
// How long the resident size is followed after the last print, and how near it must come back
// to where it was before the first.
const SETTLE_MS = 60_000;
const SETTLED_WITHIN = 200e6;
const FLOOR_RUNS = 3;
const QUEUE_300 = "bench-300";
const selected = ([label]) =>
  new RegExp(process.env.BENCH_CASES ?? "").test(label);
const CASES = [
  ["24 MP JPEG, Letter at 300 dpi", "photo24.jpg", QUEUE_300],
  ["12 MP JPEG, Letter at 600 dpi", "photo.jpg", "test-ipp"],
  ["24 MP JPEG, Letter at 600 dpi", "photo24.jpg", "test-ipp"],
  ["6 MP JPEG, Letter at 300 dpi", "photo6.jpg", QUEUE_300],
  ["48 MP JPEG, Letter at 300 dpi", "photo48.jpg", QUEUE_300],
  ["12 MP TIFF (8-bit RGB), Letter at 600 dpi", "photo.tif", "test-ipp"],
  ["12 MP JPEG, Letter on the 1200 dpi queue", "photo.jpg", "test-1200"],
].filter(selected);
const AUTO_ENHANCE = ["12 MP photo, Auto Enhance in the editor", "photo.jpg"];
const measuresAutoEnhance = selected(AUTO_ENHANCE);
// The JPEG originals the page draws, by name: width and height.
const JPEGS = {
  "photo6.jpg": [3000, 2000],
  "photo.jpg": [4000, 3000],
  "photo24.jpg": [6000, 4000],
  "photo48.jpg": [8000, 6000],
};
const FLOOR = join(dirname(process.env.VELMORA_APP), "bench", "print_floor");
const CUPS_SCRIPT = new URL(
  "../tests/printing/cups_test_server.sh",
  import.meta.url,
).pathname;

const median = (values) =>
  [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const fmt = (values) =>
  `median ${median(values).toFixed(0)} ms, min ${Math.min(...values).toFixed(0)}, max ${Math.max(...values).toFixed(0)}`;

const mib = (bytes) => `${(bytes / MIB).toFixed(0)} MiB`;
const mb = (bytes) => `${(bytes / 1e6).toFixed(0)} MB`;
const seconds = (ms) => `${(ms / 1000).toFixed(2)} s`;
const loadAverage = () => readFileSync("/proc/loadavg", "utf8").split(" ")[0];

// The size of the page thread's own image runtime heap, which never shrinks.
const PAGE_HEAP = "return globalThis.cv?.HEAPU8?.length ?? 0";

// A file-writing queue at 300 dpi, derived from the IPP queue's description.
function addQueue300(cups) {
  const ppd = join(cups.CUPS_TEST_ROOT, "etc", `${QUEUE_300}.ppd`);
  const source = join(cups.CUPS_TEST_ROOT, "etc", "ppd", "test-ipp.ppd");
  writeFileSync(
    ppd,
    readFileSync(source, "utf8")
      .replace(/^\*DefaultResolution: 600dpi/m, "*DefaultResolution: 300dpi")
      .replace(/HWResolution\[600 600\]/g, "HWResolution[300 300]"),
  );
  execFileSync("lpadmin", [
    "-p",
    QUEUE_300,
    "-E",
    "-v",
    `file://${join(cups.CUPS_TEST_ROOT, "out", `${QUEUE_300}.pdf`)}`,
    "-P",
    ppd,
  ]);
}

// A script that presses the button and resolves, once `outcome` (script text) gives a value,
// with {outcome, ms, longest}: the time to it and the longest gap between turns of a timer
// probe meanwhile (how long the page could not answer).
const timedPress = (button, outcome) => `
  const done = arguments[arguments.length - 1];
  const gaps = [];
  let last = performance.now();
  let probing = true;
  const probe = () => {
    const now = performance.now();
    gaps.push(now - last);
    last = now;
    if (probing) setTimeout(probe, 0);
  };
  setTimeout(probe, 0);
  const start = performance.now();
  document.querySelector(${JSON.stringify(button)}).click();
  const check = () => {
    const outcome = (() => { ${outcome} })();
    if (outcome === undefined) return requestAnimationFrame(check);
    probing = false;
    done({ outcome, ms: performance.now() - start, longest: Math.max(...gaps) });
  };
  check();`;

// Presses Print: the outcome is whether the notice says success.
const PRINT_ONCE = timedPress(
  "button[title='Print the selected photo']",
  `const text = document.body.textContent;
   if (text.includes("Print Success")) return true;
   if (text.includes("Print Failed")) return false;`,
);

// Blocks of colour over a gradient, for the TIFF original.
const tiffPixel = (x, y) => [
  (x >> 4) & 255,
  (y >> 4) & 255,
  ((x >> 7) * 37 + (y >> 7) * 53) & 255,
];

async function importPhoto(driver, path) {
  const imported = await callFromPage(driver, "import_photo_from_path", {
    filePath: path,
  });
  if (!imported.ok) throw new Error(`import failed: ${imported.value}`);
}

const press = (driver, css) =>
  waitFor(css, () =>
    driver
      .findElement({ css })
      .then((e) => e.click().then(() => true))
      .catch(() => null),
  );

// Chooses the photo and the queue as a user does, in the page as it stands: the photo's tile in
// the Library panel, the queue in the Print panel; ready once the settings hold the queue's
// resolution. The page is not reloaded between cases: the web view offers a user no reload, and a
// reload leaves the last page's garbage to the next print's collections, which a user's prints
// never meet.
async function prepare(session, photo, queue) {
  const { driver } = session;
  await press(driver, "button[title=Library]");
  await press(driver, `[role=listitem][aria-label="${photo}"] img`);
  await press(driver, "button[title=Print]");
  const stored = await driver.executeScript(
    'return JSON.parse(localStorage.getItem("lumbrix_settings") || "{}").printer_name ?? ""',
  );
  await choosePrintPanelEntry(driver, stored, queue);
  const dpi = await callFromPage(driver, "get_printer_dpi_cross_platform", {
    printerName: queue,
  });
  if (!dpi.ok) throw new Error(`${queue} has no resolution: ${dpi.value}`);
  await waitFor(`${queue}'s resolution in the settings`, () =>
    driver.executeScript(
      `const s = JSON.parse(localStorage.getItem("lumbrix_settings") || "{}");
       return s.printer_name === arguments[0] && s.printer_dpi_x === arguments[1];`,
      queue,
      dpi.value[0],
    ),
  );
}

// The resident size after the last print: where it was at the end, its lowest, and how long
// it took to come back within SETTLED_WITHIN of where it was before the first print (null when
// it did not within SETTLE_MS).
function settling(samples, before) {
  const back = samples.find(({ rss }) => rss <= before + SETTLED_WITHIN);
  return {
    end: samples[samples.length - 1].rss,
    lowest: Math.min(...samples.map(({ rss }) => rss)),
    backAfterMs: back ? back.ms : null,
  };
}

// PRINTS prints in a row, then the resident size followed for SETTLE_MS; null when a print
// fails (the failure is reported and the next case goes on).
async function measure(session, label) {
  const { driver } = session;
  const pid = webProcessOf(session);
  const times = [];
  const stalls = [];
  const peaks = [];
  const ready = () =>
    waitFor("the page ready to print again", () =>
      driver.executeScript(
        "const b = document.querySelector(\"button[title='Print the selected photo']\"); return b && !b.disabled && !document.body.textContent.includes('Print Success')",
      ),
    );
  await ready();
  const before = residentOf(pid).rss;
  for (let i = 0; i < PRINTS; i++) {
    if (i > 0) await ready();
    const { result, peak } = await sampledPeak(pid, () =>
      driver.executeAsyncScript(PRINT_ONCE),
    );
    if (!result.outcome) {
      console.log(`${label}: print ${i + 1}/${PRINTS} FAILED ("Print Failed")`);
      return null;
    }
    times.push(result.ms);
    stalls.push(result.longest);
    peaks.push(peak);
    const pageHeap = await driver.executeScript(PAGE_HEAP);
    console.log(
      `${label}: print ${i + 1}/${PRINTS}: ${result.ms.toFixed(0)} ms, longest stall ${result.longest.toFixed(0)} ms, web process peak ${mb(peak)} (the page's image runtime heap: ${mib(pageHeap)})`,
    );
  }
  const settled = settling(await residentSamples(pid, SETTLE_MS), before);
  const back =
    settled.backAfterMs === null
      ? `not back within ${mb(SETTLED_WITHIN)} of it in ${seconds(SETTLE_MS)}`
      : `back within ${mb(SETTLED_WITHIN)} of it ${seconds(settled.backAfterMs)} after the last print`;
  console.log(`${label}: Print -> success notice: ${fmt(times)}`);
  console.log(`${label}: longest page-thread stall: ${fmt(stalls)}`);
  console.log(
    `${label}: web process ${mb(before)} before the first print, peak median ${mb(median(peaks))}, max ${mb(Math.max(...peaks))}; ${mb(settled.end)} ${seconds(SETTLE_MS)} after the last (lowest ${mb(settled.lowest)}), ${back}`,
  );
  return {
    ms: median(times),
    stall: median(stalls),
    longestStall: Math.max(...stalls),
    peak: Math.max(...peaks),
    before,
    ...settled,
  };
}

const floorMedian = (output, mode) =>
  Number(output.match(new RegExp(`^floor ${mode}: median (\\d+) ms`, "m"))[1]);

// The same page made natively from the same file with the same steps (bench/print_floor), with
// fresh memory and with memory reused, in medians of FLOOR_RUNS prints.
async function measureFloor(driver, label, photoPath) {
  const s = await driver.executeScript(
    'return JSON.parse(localStorage.getItem("lumbrix_settings"))',
  );
  const output = execFileSync(
    FLOOR,
    [
      photoPath,
      s.paper_width_mm,
      s.paper_height_mm,
      s.photo_width_mm,
      s.photo_height_mm,
      // The page is composed at no more than 600 dpi, whatever the queue's resolution.
      Math.min(600, s.printer_dpi_x),
      FLOOR_RUNS,
    ].map(String),
  ).toString();
  for (const line of output.trim().split("\n"))
    console.log(`${label}: ${line}`);
  return {
    fresh: floorMedian(output, "fresh"),
    reused: floorMedian(output, "reused"),
  };
}

const ratio = (printMs, floorMs) => `${(printMs / floorMs).toFixed(1)}x`;

const tableRow = (cells) => `| ${cells.join(" | ")} |`;

function caseRow(label, load, print, floor) {
  if (!print)
    return tableRow([label, "print failed", ...Array(8).fill(""), load]);
  return tableRow([
    label,
    seconds(print.ms),
    seconds(floor.fresh),
    seconds(floor.reused),
    ratio(print.ms, floor.fresh),
    ratio(print.ms, floor.reused),
    mb(print.peak),
    `${mb(print.before)} -> ${mb(print.end)}`,
    print.backAfterMs === null ? "no" : seconds(print.backAfterMs),
    `${print.stall.toFixed(0)} ms (${print.longestStall.toFixed(0)} ms)`,
    load,
  ]);
}

function printTable(rows) {
  console.log(
    `\nMedians of ${PRINTS} prints beside the native floor's medians of ${FLOOR_RUNS}; the peak is the highest of the prints; settle is the web process's resident size before the first print and ${seconds(SETTLE_MS)} after the last, and when it came back within ${mb(SETTLED_WITHIN)} of where it was; load is the 1-minute load average as the case began.\n`,
  );
  console.log(
    tableRow([
      "print",
      'Velmora: Print -> "Print Success"',
      "floor, fresh memory",
      "floor, memory reused",
      "ratio to fresh",
      "ratio to reused",
      "web process peak",
      "settle: before -> 60 s after",
      "back within 200 MB after",
      "longest page-thread stall: median (max)",
      "load",
    ]),
  );
  console.log(tableRow(Array(11).fill("---")));
  for (const row of rows) console.log(row);
}

// Presses Auto Enhance in the editor until its Restore button shows, and restores.
const ENHANCE_ONCE = timedPress(
  "button[title='Intelligently enhance image for optimal print quality']",
  `const restore = document.querySelector("button[title='Restore original image']");
   if (restore) return restore.click() ?? true;`,
);

async function measureAutoEnhance(session) {
  const { driver } = session;
  await press(driver, "button[title=Library]");
  await press(driver, '[role=listitem][aria-label="photo.jpg"] img');
  const times = [];
  const stretches = [];
  for (let i = 0; i < PRINTS; i++) {
    await waitFor("Auto Enhance ready", () =>
      driver
        .findElements({
          css: "button[title='Intelligently enhance image for optimal print quality']:not([disabled])",
        })
        .then((found) => found.length > 0),
    );
    const result = await driver.executeAsyncScript(ENHANCE_ONCE);
    times.push(result.ms);
    stretches.push(result.longest);
  }
  console.log(`${AUTO_ENHANCE[0]}: ${fmt(times)}`);
  console.log(`longest page-thread stretch meanwhile:    ${fmt(stretches)}`);
}

// The JPEG originals are drawn by the web view of a session of their own, so that the drawing's
// memory does not count in the measured web process.
async function writeJpegs(x, folder, names) {
  if (names.length === 0) return;
  const profile = makeProfile("bench-print-photos");
  const session = await startApp(x, profile);
  try {
    await waitUntilRevealed(session);
    await session.driver.manage().setTimeouts({ script: 120000 });
    for (const name of names) {
      const jpeg = await session.driver.executeScript(
        DRAW_PHOTO,
        ...JPEGS[name],
      );
      writeFileSync(join(folder, name), Buffer.from(jpeg, "base64"));
    }
  } finally {
    await session.quit();
    profile.remove();
  }
}

// The originals that the selected cases print.
async function writePhotos(x, folder, names) {
  await writeJpegs(
    x,
    folder,
    names.filter((name) => name in JPEGS),
  );
  if (names.includes("photo.tif")) {
    const tiff = tiffRgb([{ width: 4000, height: 3000, pixel: tiffPixel }], 8);
    writeFileSync(join(folder, "photo.tif"), tiff);
  }
}

async function main() {
  const folder = mkdtempSync(join(tmpdir(), "velmora-print-bench-"));
  const envFile = join(folder, "cups.env");
  const photos = [
    ...new Set([
      ...CASES.map(([, photo]) => photo),
      ...(measuresAutoEnhance ? [AUTO_ENHANCE[1]] : []),
    ]),
  ];
  execFileSync(CUPS_SCRIPT, ["start", envFile], { stdio: "inherit" });
  const x = await startX();
  const profile = makeProfile("bench-print");
  const rows = [];
  try {
    const cups = readCupsEnv(envFile);
    process.env.CUPS_SERVER = cups.CUPS_SERVER;
    addQueue300(cups);
    await writePhotos(x, folder, photos);
    const session = await startApp(x, profile);
    const { driver } = session;
    try {
      await waitUntilRevealed(session);
      await driver.manage().setTimeouts({ script: 120000 });
      for (const name of photos) await importPhoto(driver, join(folder, name));
      // The library lists the photos imported behind its back once the page loads again; no
      // print has run yet.
      await driver.navigate().refresh();
      await waitUntilRevealed(session);
      for (const [label, photo, queue] of CASES) {
        const load = loadAverage();
        console.log(`${label}: load average ${load} as the case begins`);
        await prepare(session, photo, queue);
        const print = await measure(session, label);
        const floor = await measureFloor(driver, label, join(folder, photo));
        rows.push(caseRow(label, load, print, floor));
      }
      if (measuresAutoEnhance) await measureAutoEnhance(session);
    } finally {
      await session.quit();
    }
  } finally {
    profile.remove();
    x.stop();
    execFileSync(CUPS_SCRIPT, ["stop", envFile], { stdio: "inherit" });
    rmSync(folder, { recursive: true, force: true });
  }
  if (rows.length > 0) printTable(rows);
}

await main();
