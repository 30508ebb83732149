// Prints through the real application to the private CUPS scheduler, measured on the job's
// page: the photo fills the mat opening in its own shape on every queue's resolution, a TIFF
// original is composed like any other, and Auto Enhance reaches the paper as the screen shows it.
import assert from "node:assert/strict";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";
import {
  callFromPage,
  makeProfile,
  saveArtifact,
  readCupsEnv,
  startX,
  waitFor,
  waitUntilRevealed,
  withApp,
  screenshot,
} from "./harness.mjs";
import { tiffRgb } from "./tiff_file.mjs";
import {
  jobDocument,
  lastJobId,
  measurePage,
  waitForJob,
} from "./printed_page.mjs";

const WIDTH = 1200;
const HEIGHT = 900;
const BACKGROUND = [40, 90, 200];
const DISC = [30, 160, 60];
const RADIUS = 300;
// The canvas turns the 8 × 10 inch frame to the landscape photo, so its 1-inch mat leaves a
// 203.2 × 152.4 mm opening: the photo's own 4:3 shape, nothing of it cut.
const OPENING = { width: 203.2, height: 152.4 };
const TOLERANCE_MM = 1;

const isBackground = ([r, g, b]) => b > 150 && r < 100 && g < 140;
const isDisc = ([r, g, b]) => g > 120 && r < 90 && b < 110;

let x;
let cups;
let folder;
before(async () => {
  x = await startX();
  cups = readCupsEnv(process.env.VELMORA_CUPS_ENV);
  folder = mkdtempSync(join(tmpdir(), "velmora-print-composition-"));
});
after(() => {
  x?.stop();
  if (folder) rmSync(folder, { recursive: true, force: true });
});

// The test photo as a JPEG drawn by the page; with radius 0 a photo of one colour.
const DRAW_DISC = `
  const [width, height, background, disc, radius] = arguments;
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const g = canvas.getContext("2d");
  g.fillStyle = "rgb(" + background + ")";
  g.fillRect(0, 0, width, height);
  g.fillStyle = "rgb(" + disc + ")";
  g.beginPath();
  g.arc(width / 2, height / 2, radius, 0, 2 * Math.PI);
  g.fill();
  return canvas.toDataURL("image/jpeg", 0.95).split(",")[1];`;

const discPixel = (px, py) =>
  (px + 0.5 - WIDTH / 2) ** 2 + (py + 0.5 - HEIGHT / 2) ** 2 <= RADIUS ** 2
    ? DISC
    : BACKGROUND;

async function importPhoto(driver, name, bytes) {
  const path = join(folder, name);
  writeFileSync(path, bytes);
  const imported = await callFromPage(driver, "import_photo_from_path", {
    filePath: path,
  });
  assert.equal(imported.ok, true, JSON.stringify(imported));
}

const press = (driver, css) =>
  waitFor(css, () =>
    driver
      .findElement({ css })
      .then((element) => element.click().then(() => true))
      .catch(() => null),
  );

// The stored choices the page starts from after a reload: the queue and a 1-inch mat.
async function restartWith(session, printer) {
  const { driver } = session;
  await driver.executeScript(
    `const settings = JSON.parse(localStorage.getItem("lumbrix_settings") || "{}");
     settings.printer_name = arguments[0];
     delete settings.printer_dpi_x;
     delete settings.printer_dpi_y;
     localStorage.setItem("lumbrix_settings", JSON.stringify(settings));
     localStorage.setItem("lumbrix_mat_width", "1");`,
    printer,
  );
  await driver.navigate().refresh();
  await waitUntilRevealed(session);
}

async function selectPhoto(driver, name) {
  await press(driver, `[role=listitem][aria-label="${name}"] img`);
}

// The centre of the editing canvas's photo layer, as the user sees it: [r, g, b].
const SCREEN_CENTRE = `
  for (const canvas of document.querySelectorAll("canvas")) {
    const [r, g, b, a] = canvas.getContext("2d")
      .getImageData(canvas.width >> 1, canvas.height >> 1, 1, 1).data;
    if (a === 255 && r + g + b < 720) return [r, g, b];
  }
  return null;`;

// Opens the Print panel, waits for the photo and the queue's resolution and prints: the
// measured page.
async function printPage(driver, [dpiX, dpiY]) {
  await press(driver, "button[title=Print]");
  // Print as a user would, once the photo is on the screen.
  await waitFor("the photo on the print preview", () =>
    driver.executeScript(SCREEN_CENTRE),
  );
  await waitFor(`the printer's ${dpiX} x ${dpiY} dpi`, () =>
    driver.executeScript(
      `const s = JSON.parse(localStorage.getItem("lumbrix_settings"));
       return s.printer_dpi_x === arguments[0] && s.printer_dpi_y === arguments[1];`,
      dpiX,
      dpiY,
    ),
  );
  const before = await lastJobId(cups);
  await press(driver, "button[title='Print the selected photo']");
  const outcome = await waitFor(
    "the print's outcome",
    () =>
      driver.executeScript(
        "return ['Print Success', 'Print Failed'].find((t) => document.body.textContent.includes(t))",
      ),
    100,
  );
  const message = await driver.executeScript(
    "return document.body.textContent.match(/Print failed: [^\\n]*/)?.[0] ?? ''",
  );
  assert.equal(outcome, "Print Success", message);
  const job = await waitForJob(cups, before);
  return measurePage(jobDocument(cups, job.id));
}

const near = (actual, expected, what, tolerance = TOLERANCE_MM) =>
  assert.ok(
    Math.abs(actual - expected) <= tolerance,
    `${what}: ${actual.toFixed(2)} mm, expected ${expected} ± ${tolerance}`,
  );

// The photo fills the opening of the frame as the screen shows it and keeps its shape: the
// disc is round and as large as the photo's cover of the opening makes it.
function assertComposed(page, artifact) {
  const photo = page.box(isBackground);
  const disc = page.box(isDisc);
  assert.ok(photo && disc, `no photo or disc on the page (${artifact})`);
  const { width, height } = OPENING;
  near(photo.width, width, "photo width");
  near(photo.height, height, "photo height");
  const diameter = 2 * RADIUS * Math.max(width / WIDTH, height / HEIGHT);
  near(disc.width, diameter, "disc width");
  near(disc.height, diameter, "disc height");
}

// Each case gets a fresh user, printing to the private scheduler; a print may take long.
async function withPrintingApp(body) {
  const profile = makeProfile("print-composition");
  try {
    await withApp(
      x,
      profile,
      async (session) => {
        await session.driver.manage().setTimeouts({ script: 60000 });
        await body(session);
      },
      { CUPS_SERVER: cups.CUPS_SERVER },
    );
  } finally {
    profile.remove();
  }
}

test("every queue's print fills the mat opening in the photo's shape", async (t) => {
  await withPrintingApp(async (session) => {
    const { driver } = session;
    const jpeg = await driver.executeScript(
      DRAW_DISC,
      WIDTH,
      HEIGHT,
      BACKGROUND,
      DISC,
      RADIUS,
    );
    await importPhoto(driver, "disc.jpg", Buffer.from(jpeg, "base64"));
    // Two pages: the second is all disc colour, so printing it would show no background.
    const second = { width: 40, height: 30, pixel: () => DISC };
    await importPhoto(
      driver,
      "disc.tif",
      tiffRgb([{ width: WIDTH, height: HEIGHT, pixel: discPixel }, second], 16),
    );
    const cases = [
      [
        "a 600 x 300 dpi queue keeps the disc round",
        "disc.jpg",
        "test-600x300",
        [600, 300],
      ],
      [
        "a 1200 dpi queue prints at the page's size",
        "disc.jpg",
        "test-1200",
        [1200, 1200],
      ],
      [
        "a 16-bit, two-page TIFF original is composed",
        "disc.tif",
        "test-ipp",
        [600, 600],
      ],
    ];
    for (const [name, photo, queue, dpi] of cases) {
      await t.test(name, async () => {
        await restartWith(session, queue);
        await selectPhoto(driver, photo);
        const page = await printPage(driver, dpi);
        const artifact = `print-composition-${queue}-${photo}.png`;
        saveArtifact(`screen-${artifact}`, await screenshot(x));
        await page.savePng(artifact);
        assertComposed(page, artifact);
      });
    }
  });
});

const sheetCentre = (page) => page.colorAt(page.widthMm / 2, page.heightMm / 2);

// Of one colour, the photo's Auto Enhance is one colour too: the print of the enhanced photo is
// the print of a photo of the colour the screen shows.
test("Auto Enhance is printed as the screen shows it", async () => {
  await withPrintingApp(async (session) => {
    const { driver } = session;
    const dull = [120, 105, 95];
    const flat = await driver.executeScript(DRAW_DISC, 800, 600, dull, dull, 0);
    await importPhoto(driver, "dull.jpg", Buffer.from(flat, "base64"));
    await restartWith(session, "test-ipp");
    await selectPhoto(driver, "dull.jpg");
    await waitFor("the photo on the canvas", () =>
      driver.executeScript(SCREEN_CENTRE),
    );
    await press(
      driver,
      "button[title='Intelligently enhance image for optimal print quality']",
    );
    const shown = await waitFor(
      "the enhanced photo on the canvas",
      async () => {
        const enhanced = await driver.findElements({
          css: "button[title='Restore original image']",
        });
        if (enhanced.length === 0) return null;
        const colour = await driver.executeScript(SCREEN_CENTRE);
        return colour && colour.some((v, i) => Math.abs(v - dull[i]) > 8)
          ? colour
          : null;
      },
    );
    const enhancedPrint = sheetCentre(await printPage(driver, [600, 600]));

    const reference = await driver.executeScript(
      DRAW_DISC,
      800,
      600,
      shown,
      shown,
      0,
    );
    await importPhoto(driver, "shown.jpg", Buffer.from(reference, "base64"));
    await restartWith(session, "test-ipp");
    await selectPhoto(driver, "shown.jpg");
    const referencePrint = sheetCentre(await printPage(driver, [600, 600]));
    enhancedPrint.forEach((value, i) =>
      assert.ok(
        Math.abs(value - referencePrint[i]) <= 6,
        `printed ${enhancedPrint}, the screen's colour ${shown} prints ${referencePrint}`,
      ),
    );
  });
});
