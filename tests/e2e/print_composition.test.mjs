// Prints through the real application to the private CUPS scheduler, measured on the job's
// page: the photo fills the mat opening in its own shape on every queue's resolution, a TIFF
// original is composed like any other, Auto Enhance reaches the paper as the screen shows it,
// the editor's dialog and Reset agree with the canvas and the print, and the print's lift keeps
// highlights apart and black black.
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
    // Each page came from the print's worker, which hands it to the application itself; the
    // worker planned each photo's Auto Enhance as the editor showed it.
    assert.doesNotMatch(session.log(), /Web Worker page composition failed/);
    assert.doesNotMatch(session.log(), /Auto Enhance: planning failed/);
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

// A grey ramp from 128 to 255 across the middle of a black photo, its first 20 columns at 128
// and its last 20 at 255, so that its ends are measured away from the border.
const RAMP = { width: 800, height: 600, border: 100, plateau: 20 };
const DRAW_RAMP = `
  const [width, height, border, plateau] = arguments;
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const g = canvas.getContext("2d");
  g.fillStyle = "#000";
  g.fillRect(0, 0, width, height);
  const span = width - 2 * border - 2 * plateau - 1;
  for (let x = border; x < width - border; x++) {
    const step = Math.round(((x - border - plateau) * 127) / span);
    const level = 128 + Math.max(0, Math.min(127, step));
    g.fillStyle = "rgb(" + level + "," + level + "," + level + ")";
    g.fillRect(x, border, 1, height - 2 * border);
  }
  return canvas.toDataURL("image/png").split(",")[1];`;

// The photo column of a screen level of the ramp.
const rampColumn = (level) => {
  const span = RAMP.width - 2 * RAMP.border - 2 * RAMP.plateau - 1;
  if (level === 128) return RAMP.border + RAMP.plateau / 2;
  if (level === 255) return RAMP.width - RAMP.border - RAMP.plateau / 2;
  return RAMP.border + RAMP.plateau + ((level - 128) * span) / 127 + 0.5;
};
const RAMP_LEVELS = [
  128, 136, 144, 152, 160, 168, 176, 184, 192, 200, 208, 216, 224, 232, 240,
  248, 255,
];

// The mean grey printed around a point of the photo (in photo pixels), over 5 × 5 samples.
function printedGrey(page, [px, py]) {
  const photo = page.photo;
  const mmX = photo.left + (px / RAMP.width) * photo.width;
  const mmY = photo.top + (py / RAMP.height) * photo.height;
  let sum = 0;
  for (let i = -2; i <= 2; i++)
    for (let j = -2; j <= 2; j++) {
      const [r, g, b] = page.colorAt(mmX + i * 0.05, mmY + j * 0.6);
      sum += (r + g + b) / 3;
    }
  return sum / 25;
}

const rampPoints = () => [
  ...RAMP_LEVELS.map((level) => [rampColumn(level), RAMP.height / 2]),
  [RAMP.border / 2, RAMP.height / 2],
];

// The mean colour of a 5 × 5 patch at the centre of the Adjustments dialog's preview, and of
// the canvas's photo layer: [r, g, b].
const PREVIEW_CENTRE = `
  const img = document.querySelector("img[alt=Preview]");
  if (!img || !img.complete || !img.naturalWidth) return null;
  const canvas = document.createElement("canvas");
  canvas.width = img.naturalWidth;
  canvas.height = img.naturalHeight;
  const g = canvas.getContext("2d");
  g.drawImage(img, 0, 0);
  const data = g.getImageData((canvas.width >> 1) - 2, (canvas.height >> 1) - 2, 5, 5).data;
  const mean = [0, 0, 0];
  for (let i = 0; i < data.length; i += 4) for (let c = 0; c < 3; c++) mean[c] += data[i + c] / 25;
  return { colour: mean };`;
const CANVAS_CENTRE = `
  for (const canvas of document.querySelectorAll("canvas")) {
    const data = canvas.getContext("2d")
      .getImageData((canvas.width >> 1) - 2, (canvas.height >> 1) - 2, 5, 5).data;
    if (data[3] !== 255) continue;
    const mean = [0, 0, 0];
    for (let i = 0; i < data.length; i += 4) for (let c = 0; c < 3; c++) mean[c] += data[i + c] / 25;
    // The white mat shows there until the photo is placed.
    if (mean[0] + mean[1] + mean[2] < 720) return mean;
  }
  return null;`;
const SET_SLIDER = `
  const label = [...document.querySelectorAll("label")].find((l) => l.textContent.trim() === arguments[0]);
  const input = document.getElementById(label.htmlFor);
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, arguments[1]);
  input.dispatchEvent(new Event("input", { bubbles: true }));
  input.dispatchEvent(new Event("change", { bubbles: true }));`;

const closeTo = (a, b, tolerance) =>
  a.every((v, i) => Math.abs(v - b[i]) <= tolerance);

const pressText = (driver, text) =>
  waitFor(`the "${text}" button`, async () => {
    for (const element of await driver.findElements({ css: "button" })) {
      if ((await element.getText().catch(() => "")) === text) {
        await element.click();
        return true;
      }
    }
    return null;
  });

// What the editor shows is what prints: the Adjustments dialog previews on Auto Enhance's
// picture as the canvas does, Reset returns screen and print to the unedited photo, and the
// print's lift keeps the ramp's highlights apart and its black black.
test("the editor's edits, their reset and the print's lift", async () => {
  await withPrintingApp(async (session) => {
    const { driver } = session;
    const ramp = await driver.executeScript(
      DRAW_RAMP,
      RAMP.width,
      RAMP.height,
      RAMP.border,
      RAMP.plateau,
    );
    await importPhoto(driver, "ramp.png", Buffer.from(ramp, "base64"));
    await importPhoto(driver, "ramp-copy.png", Buffer.from(ramp, "base64"));
    await restartWith(session, "test-ipp");
    await selectPhoto(driver, "ramp.png");
    const unedited = await waitFor("the photo on the canvas", () =>
      driver.executeScript(CANVAS_CENTRE),
    );
    await press(
      driver,
      "button[title='Intelligently enhance image for optimal print quality']",
    );
    const enhanced = await waitFor("the enhanced photo", async () => {
      const restore = await driver.findElements({
        css: "button[title='Restore original image']",
      });
      const colour = await driver.executeScript(CANVAS_CENTRE);
      return restore.length && colour && !closeTo(colour, unedited, 3)
        ? colour
        : null;
    });

    await press(
      driver,
      "button[title='Adjust brightness, contrast, and saturation']",
    );
    const opened = await waitFor("the dialog's preview", () =>
      driver.executeScript(PREVIEW_CENTRE),
    );
    await driver.executeScript(SET_SLIDER, "Contrast", "20");
    // Contrast 20 brightens the light middle of the ramp whichever picture the dialog showed
    // first (the photo's own while it prepares its copy).
    const previewed = await waitFor(
      "the preview with contrast 20",
      async () => {
        const shown = await driver.executeScript(PREVIEW_CENTRE);
        return shown && shown.colour[0] > opened.colour[0] + 10
          ? shown.colour
          : null;
      },
    );
    saveArtifact("edits-adjustments-preview.png", await screenshot(x));
    await pressText(driver, "Apply");
    const applied = await waitFor("the adjusted canvas", async () => {
      const colour = await driver.executeScript(CANVAS_CENTRE);
      return colour && !closeTo(colour, enhanced, 1) ? colour : null;
    });
    assert.ok(
      closeTo(applied, previewed, 4),
      `the dialog previewed ${previewed}, the canvas shows ${applied}`,
    );

    await press(
      driver,
      "button[title='Reset photo to original state and clear all adjustments']",
    );
    await pressText(driver, "Reset Photo");
    const reset = await waitFor(
      "the unedited photo on the canvas",
      async () => {
        const restore = await driver.findElements({
          css: "button[title='Restore original image']",
        });
        const colour = await driver.executeScript(CANVAS_CENTRE);
        return !restore.length && colour && closeTo(colour, unedited, 3)
          ? colour
          : null;
      },
    ).catch((error) => {
      throw new Error(
        `${error.message}: the unedited canvas showed ${unedited}`,
      );
    });
    assert.ok(reset);
    const afterReset = await printPage(driver, [600, 600]);
    await afterReset.savePng("edits-ramp-after-reset.png");
    saveArtifact("edits-ramp-screen.png", await screenshot(x));

    await press(driver, "button[title=Library]");
    await selectPhoto(driver, "ramp-copy.png");
    const fresh = await printPage(driver, [600, 600]);
    const points = rampPoints();
    const resetLevels = points.map((p) => printedGrey(afterReset, p));
    const freshLevels = points.map((p) => printedGrey(fresh, p));
    resetLevels.forEach((level, i) =>
      assert.ok(
        Math.abs(level - freshLevels[i]) <= 3,
        `after Reset ${resetLevels.map(Math.round)}, unedited ${freshLevels.map(Math.round)}`,
      ),
    );

    const printed = freshLevels.slice(0, RAMP_LEVELS.length);
    const shown = RAMP_LEVELS.map(
      (level, i) => `${level}→${printed[i].toFixed(1)}`,
    );
    for (let i = 1; i < printed.length; i++)
      assert.ok(printed[i] > printed[i - 1], `the ramp printed ${shown}`);
    assert.ok(printed[0] >= 128 + 10, `the mid-tone is not lifted: ${shown}`);
    const border = freshLevels[RAMP_LEVELS.length];
    assert.ok(border <= 10, `the black border printed ${border.toFixed(1)}`);
  });
});
