// Prints of a 12-megapixel photo in the real application, to the queues of a private CUPS
// scheduler: a JPEG and a TIFF original on the 600 dpi queue (Letter at 600 dpi), and the JPEG on
// the 1200 dpi queue (composed at 600 dpi, scaled to the device by the back end). For each, the
// time from pressing Print to the success notice, and the longest time the page thread went
// without running a queued timer meanwhile (how long the page could not answer).
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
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

const PRINTS = 3;
const CASES = [
  ["12 MP JPEG, Letter at 600 dpi", "photo.jpg", "test-ipp"],
  ["12 MP TIFF (8-bit RGB), Letter at 600 dpi", "photo.tif", "test-ipp"],
  ["12 MP JPEG, Letter on the 1200 dpi queue", "photo.jpg", "test-1200"],
];
const CUPS_SCRIPT = new URL(
  "../tests/printing/cups_test_server.sh",
  import.meta.url,
).pathname;

const median = (values) =>
  [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const fmt = (values) =>
  `median ${median(values).toFixed(0)} ms, min ${Math.min(...values).toFixed(0)}, max ${Math.max(...values).toFixed(0)}`;

// A 4000 × 3000 JPEG with some structure, drawn by the page.
const DRAW_PHOTO = `
  const canvas = document.createElement("canvas");
  canvas.width = 4000;
  canvas.height = 3000;
  const g = canvas.getContext("2d");
  for (let i = 0; i < 400; i++) {
    g.fillStyle = "hsl(" + ((i * 37) % 360) + ",60%," + (30 + (i % 40)) + "%)";
    g.fillRect((i * 397) % 4000, (i * 253) % 3000, 600, 450);
  }
  return canvas.toDataURL("image/jpeg", 0.9).split(",")[1];`;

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

async function importPhoto(driver, path, bytes) {
  writeFileSync(path, bytes);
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

async function measure(driver, label) {
  const times = [];
  const stretches = [];
  const ready = () =>
    waitFor("the page ready to print again", () =>
      driver.executeScript(
        "const b = document.querySelector(\"button[title='Print the selected photo']\"); return b && !b.disabled && !document.body.textContent.includes('Print Success')",
      ),
    );
  for (let i = 0; i < PRINTS; i++) {
    await ready();
    const result = await driver.executeAsyncScript(PRINT_ONCE);
    if (!result.outcome) throw new Error(`the print failed (${label})`);
    times.push(result.ms);
    stretches.push(result.longest);
    console.log(`${label}: print ${i + 1}/${PRINTS} measured`);
  }
  console.log(`${label}: Print -> success notice: ${fmt(times)}`);
  console.log(`${label}: longest page-thread stretch:  ${fmt(stretches)}`);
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

async function main() {
  const folder = mkdtempSync(join(tmpdir(), "velmora-print-bench-"));
  const envFile = join(folder, "cups.env");
  execFileSync(CUPS_SCRIPT, ["start", envFile], { stdio: "inherit" });
  const x = await startX();
  const profile = makeProfile("bench-print");
  try {
    const cups = readCupsEnv(envFile);
    process.env.CUPS_SERVER = cups.CUPS_SERVER;
    const session = await startApp(x, profile);
    const { driver } = session;
    try {
      await waitUntilRevealed(session);
      await driver.manage().setTimeouts({ script: 120000 });
      const jpeg = await driver.executeScript(DRAW_PHOTO);
      await importPhoto(
        driver,
        join(folder, "photo.jpg"),
        Buffer.from(jpeg, "base64"),
      );
      const tiff = tiffRgb(
        [{ width: 4000, height: 3000, pixel: tiffPixel }],
        8,
      );
      await importPhoto(driver, join(folder, "photo.tif"), tiff);
      for (const [label, photo, queue] of CASES) {
        await prepare(session, photo, queue);
        await measure(driver, label);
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
