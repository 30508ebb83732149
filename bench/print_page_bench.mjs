// Prints in the real application, to the queues of a private CUPS scheduler: 12 and 24 MP JPEG
// originals on Letter at 300 dpi (a queue the bench adds) and at 600 dpi, a TIFF original at
// 600 dpi, and the 12 MP JPEG on the 1200 dpi queue (composed at 600 dpi, scaled to the device
// by the back end). For each, the time from pressing Print to the success notice, the longest
// time the page thread went without running a queued timer meanwhile (how long the page could
// not answer), and the web process's memory: its resident size before the print, its peak
// during the print, and its resident size 10 s after the notice; and beside each, the same page
// made by libvips from the same file, the floor. BENCH_CASES (a regular expression) picks cases
// by their label.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import {
  callFromPage,
  makeProfile,
  readCupsEnv,
  startApp,
  startX,
  waitFor,
  waitUntilRevealed,
} from "../tests/e2e/harness.mjs";
import { tiffRgb } from "../tests/e2e/tiff_file.mjs";
import { MIB, residentOf, sampledPeak, webProcessOf } from "./web_process.mjs";

const PRINTS = 3;
const SETTLE_MS = 10_000;
const QUEUE_300 = "bench-300";
const CASES = [
  ["12 MP JPEG, Letter at 300 dpi", "photo.jpg", QUEUE_300],
  ["12 MP JPEG, Letter at 600 dpi", "photo.jpg", "test-ipp"],
  ["24 MP JPEG, Letter at 300 dpi", "photo24.jpg", QUEUE_300],
  ["24 MP JPEG, Letter at 600 dpi", "photo24.jpg", "test-ipp"],
  ["12 MP TIFF (8-bit RGB), Letter at 600 dpi", "photo.tif", "test-ipp"],
  ["12 MP JPEG, Letter on the 1200 dpi queue", "photo.jpg", "test-1200"],
].filter(([label]) => new RegExp(process.env.BENCH_CASES ?? "").test(label));
const FLOOR = join(dirname(process.env.VELMORA_APP), "bench", "print_floor");
const CUPS_SCRIPT = new URL(
  "../tests/printing/cups_test_server.sh",
  import.meta.url,
).pathname;

const median = (values) =>
  [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const fmt = (values) =>
  `median ${median(values).toFixed(0)} ms, min ${Math.min(...values).toFixed(0)}, max ${Math.max(...values).toFixed(0)}`;

// A JPEG of arguments[0] × arguments[1] pixels with some structure, drawn by the page.
const DRAW_PHOTO = `
  const [w, h] = arguments;
  const canvas = document.createElement("canvas");
  canvas.width = w;
  canvas.height = h;
  const g = canvas.getContext("2d");
  for (let i = 0; i < 400; i++) {
    g.fillStyle = "hsl(" + ((i * 37) % 360) + ",60%," + (30 + (i % 40)) + "%)";
    g.fillRect((i * 397) % w, (i * 253) % h, w / 6.7, h / 6.7);
  }
  return canvas.toDataURL("image/jpeg", 0.9).split(",")[1];`;

const mib = (bytes) => `${(bytes / MIB).toFixed(0)} MiB`;

// The size of the page thread's own image runtime heap, which never shrinks.
const PAGE_HEAP = "return globalThis.cv?.HEAPU8?.length ?? 0";

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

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

// Reloads the page with the queue as the stored printer and the photo selected in the Print
// panel, once the queue's resolution has been asked.
async function prepare(session, photo, queue) {
  const { driver } = session;
  await driver.executeScript(
    `const s = JSON.parse(localStorage.getItem("lumbrix_settings") || "{}");
     s.printer_name = arguments[0];
     delete s.printer_dpi_x;
     localStorage.setItem("lumbrix_settings", JSON.stringify(s));`,
    queue,
  );
  await driver.navigate().refresh();
  await waitUntilRevealed(session);
  await press(driver, `[role=listitem][aria-label="${photo}"] img`);
  await press(driver, "button[title=Print]");
  await waitFor("the queue's resolution", () =>
    driver.executeScript(
      'return JSON.parse(localStorage.getItem("lumbrix_settings")).printer_dpi_x > 0',
    ),
  );
}

async function measure(session, label) {
  const { driver } = session;
  const pid = webProcessOf(session);
  const times = [];
  const stretches = [];
  const memory = { before: [], peak: [], after: [] };
  const ready = () =>
    waitFor("the page ready to print again", () =>
      driver.executeScript(
        "const b = document.querySelector(\"button[title='Print the selected photo']\"); return b && !b.disabled && !document.body.textContent.includes('Print Success')",
      ),
    );
  for (let i = 0; i < PRINTS; i++) {
    await ready();
    memory.before.push(residentOf(pid).rss);
    const { result, peak } = await sampledPeak(pid, () =>
      driver.executeAsyncScript(PRINT_ONCE),
    );
    if (!result.outcome) throw new Error(`the print failed (${label})`);
    times.push(result.ms);
    stretches.push(result.longest);
    memory.peak.push(peak);
    await sleep(SETTLE_MS);
    memory.after.push(residentOf(pid).rss);
    const pageHeap = await driver.executeScript(PAGE_HEAP);
    console.log(
      `${label}: print ${i + 1}/${PRINTS}: web process ${mib(memory.before[i])} before, peak ${mib(peak)}, ${mib(memory.after[i])} 10 s after (the page's image runtime heap: ${mib(pageHeap)})`,
    );
  }
  console.log(`${label}: Print -> success notice: ${fmt(times)}`);
  console.log(`${label}: longest page-thread stretch:  ${fmt(stretches)}`);
  console.log(
    `${label}: web process peak: median ${mib(median(memory.peak))}, max ${mib(Math.max(...memory.peak))}; 10 s after: median ${mib(median(memory.after))} (before: median ${mib(median(memory.before))})`,
  );
  return median(times);
}

// The same page made by libvips from the same file (bench/print_floor), with the print's
// median beside it as a multiple of the floor.
async function compareWithFloor(driver, label, photoPath, printMs) {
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
    ].map(String),
  ).toString();
  const floorMs = Number(output.match(/median (\d+) ms/)[1]);
  console.log(
    `${label}: libvips ${output.trim()}; the print takes ${(printMs / floorMs).toFixed(1)}x the floor`,
  );
}

// Presses Auto Enhance in the editor until its Restore button shows, and restores.
const ENHANCE_ONCE = timedPress(
  "button[title='Intelligently enhance image for optimal print quality']",
  `const restore = document.querySelector("button[title='Restore original image']");
   if (restore) return restore.click() ?? true;`,
);

async function measureAutoEnhance(session) {
  const { driver } = session;
  await driver.navigate().refresh();
  await waitUntilRevealed(session);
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
  console.log(`12 MP photo, Auto Enhance in the editor: ${fmt(times)}`);
  console.log(`longest page-thread stretch meanwhile:    ${fmt(stretches)}`);
}

// The JPEG originals are drawn by the web view of a session of their own, so that the drawing's
// memory does not count in the measured web process.
async function writePhotos(x, folder) {
  const profile = makeProfile("bench-print-photos");
  const session = await startApp(x, profile);
  try {
    await waitUntilRevealed(session);
    for (const [name, width, height] of [
      ["photo.jpg", 4000, 3000],
      ["photo24.jpg", 6000, 4000],
    ]) {
      const jpeg = await session.driver.executeScript(
        DRAW_PHOTO,
        width,
        height,
      );
      writeFileSync(join(folder, name), Buffer.from(jpeg, "base64"));
    }
  } finally {
    await session.quit();
    profile.remove();
  }
  const tiff = tiffRgb([{ width: 4000, height: 3000, pixel: tiffPixel }], 8);
  writeFileSync(join(folder, "photo.tif"), tiff);
}

async function main() {
  const folder = mkdtempSync(join(tmpdir(), "velmora-print-bench-"));
  const envFile = join(folder, "cups.env");
  execFileSync(CUPS_SCRIPT, ["start", envFile], { stdio: "inherit" });
  const x = await startX();
  const profile = makeProfile("bench-print");
  try {
    const cups = readCupsEnv(envFile);
    process.env.CUPS_SERVER = cups.CUPS_SERVER;
    addQueue300(cups);
    await writePhotos(x, folder);
    const session = await startApp(x, profile);
    const { driver } = session;
    try {
      await waitUntilRevealed(session);
      await driver.manage().setTimeouts({ script: 120000 });
      for (const name of ["photo.jpg", "photo24.jpg", "photo.tif"])
        await importPhoto(driver, join(folder, name));
      for (const [label, photo, queue] of CASES) {
        await prepare(session, photo, queue);
        const printMs = await measure(session, label);
        await compareWithFloor(driver, label, join(folder, photo), printMs);
      }
      await measureAutoEnhance(session);
    } finally {
      await session.quit();
    }
  } finally {
    profile.remove();
    x.stop();
    execFileSync(CUPS_SCRIPT, ["stop", envFile], { stdio: "inherit" });
    rmSync(folder, { recursive: true, force: true });
  }
}

await main();
