// What the editing canvas does reaches the paper: a photo dragged inside the mat opening prints
// where it was dragged to, and a mat of half the frame is named on the canvas and in the Print
// panel and refused at Print without a job. Printed through the real application to the private
// CUPS scheduler and measured from the job's document.
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import {
  callFromPage,
  click,
  makeProfile,
  painted,
  readCupsEnv,
  saveArtifact,
  sleep,
  startX,
  visibleWindows,
  waitFor,
  withApp,
  xdotool,
  screenshot,
} from "./harness.mjs";
import {
  jobDocument,
  lastJobId,
  measurePage,
  waitForJob,
} from "./printed_page.mjs";

const MAT_TOO_LARGE = "Mat Width is too large for the selected Frame Size";

let x;
before(async () => {
  x = await startX();
});
after(() => x?.stop());

// A 1000 x 1000 JPEG drawn by the page: grey with a blue disc of 200 px in its middle, so that
// the disc on paper shows where the photo's centre went.
const DOT_JPEG = `
  const canvas = document.createElement("canvas");
  canvas.width = 1000;
  canvas.height = 1000;
  const context = canvas.getContext("2d");
  context.fillStyle = "#808080";
  context.fillRect(0, 0, 1000, 1000);
  context.fillStyle = "#0000ff";
  context.beginPath();
  context.arc(500, 500, 100, 0, 2 * Math.PI);
  context.fill();
  return canvas.toDataURL("image/jpeg", 0.95).split(",")[1];`;

const isBlue = ([r, g, b]) => b > 150 && r < 110 && g < 110;
// The photo's grey, which the print makes lighter; not the frame's red trimming marks around it,
// nor the near-white of their edges.
const isGrey = (rgb) =>
  Math.max(...rgb) < 235 && Math.max(...rgb) - Math.min(...rgb) < 25;

// The stage of the editing canvas: its place in the window and its size, in screen pixels.
const STAGE = `
  const box = document.querySelector(".konvajs-content").getBoundingClientRect();
  return { x: box.left, y: box.top, width: box.width, height: box.height };`;

// Once the canvas shows the photo: its stage is faded in and the loading overlay gone.
const PHOTO_PLACED = `
  const stage = document.querySelector(".konvajs-content");
  return Boolean(stage) && getComputedStyle(stage.parentElement).opacity === "1" &&
    !document.querySelector("[data-testid=canvas-overlay]");`;

const bodyText = (driver) =>
  driver.executeScript("return document.body.textContent");

// A print's outcome may take long on a loaded machine: a page at the queue's 600 dpi.
async function printOutcome(driver) {
  const until = Date.now() + 120000;
  for (;;) {
    const text = await bodyText(driver);
    if (text.includes("Print Success") || text.includes("Print Failed"))
      return text;
    if (Date.now() > until)
      throw new Error("timed out waiting for the print's outcome");
    await sleep(200);
  }
}

// Presses on the photo in the middle of the stage and moves it by (dx, dy) in small steps, as a
// hand does, through the real X pointer.
async function dragPhoto(driver, dx, dy) {
  const [win] = await visibleWindows(x);
  const stage = await driver.executeScript(STAGE);
  const from = [stage.x + stage.width / 2, stage.y + stage.height / 2];
  const at = (t) => [
    String(Math.round(from[0] + dx * t)),
    String(Math.round(from[1] + dy * t)),
  ];
  await xdotool(x, ["mousemove", "--window", win.id, ...at(0)]);
  await xdotool(x, ["mousedown", "1"]);
  for (let step = 1; step <= 10; step += 1) {
    await xdotool(x, ["mousemove", "--window", win.id, ...at(step / 10)]);
    await sleep(30);
  }
  await xdotool(x, ["mouseup", "1"]);
}

test("a photo dragged in the mat opening prints there; a mat of half the frame is refused", async () => {
  assert.ok(process.env.VELMORA_CUPS_ENV, "VELMORA_CUPS_ENV must be set");
  const cups = readCupsEnv(process.env.VELMORA_CUPS_ENV);
  const profile = makeProfile("print-editing");
  try {
    await withApp(
      x,
      profile,
      async ({ driver }) => {
        // The photo joins the library; the page, loaded again, lists it.
        const file = join(profile.root, "dot.jpg");
        const drawn = await driver.executeScript(DOT_JPEG);
        writeFileSync(file, Buffer.from(drawn, "base64"));
        const imported = await callFromPage(driver, "import_photo_from_path", {
          filePath: file,
        });
        assert.equal(imported.ok, true, JSON.stringify(imported));
        await driver.navigate().refresh();
        await click(driver, '[role=listitem][aria-label="dot.jpg"] img');
        // The 8 x 10 in frame with a 1 in Cream mat: a 152.4 x 203.2 mm opening that the square
        // photo covers at 203.2 mm, 25.4 mm over each side and exactly as high.
        await click(driver, "button[title=Preview]");
        await click(driver, "button[title='1\" mat width']");
        await waitFor("the photo on the canvas", () =>
          driver.executeScript(PHOTO_PLACED),
        );
        await waitFor("the canvas to settle", async () => {
          const before = await driver.executeScript(STAGE);
          await painted(driver);
          const now = await driver.executeScript(STAGE);
          return before.width === now.width && before.x === now.x;
        });
        const stage = await driver.executeScript(STAGE);
        const pxPerMm = stage.width / 203.2;
        // 12 mm to the right, and down, where the photo has no room: it stays at the middle.
        const dx = Math.round(12 * pxPerMm);
        await dragPhoto(driver, dx, 40);
        const draggedMm = dx / pxPerMm;
        saveArtifact("print-editing-dragged.png", await screenshot(x));

        await click(driver, "button[title=Print]");
        await waitFor("the photo on the page", () =>
          driver.executeScript(PHOTO_PLACED),
        );
        saveArtifact("print-editing-dragged-preview.png", await screenshot(x));
        const firstJob = await lastJobId(cups);
        await click(driver, "button[title='Print the selected photo']");
        assert.match(await printOutcome(driver), /Print Success/);
        const job = await waitForJob(cups, firstJob);
        const page = await measurePage(jobDocument(cups, job.id));
        await page.savePng("print-editing-dragged-sheet.png");
        const photo = page.box(isGrey);
        const disc = page.box(isBlue);
        assert.ok(photo && disc, "no photo or no disc on the sheet");
        const detail = JSON.stringify({ photo, disc, draggedMm });
        assert.ok(Math.abs(photo.width - 152.4) < 1, detail);
        assert.ok(Math.abs(photo.height - 203.2) < 1, detail);
        const shiftX =
          disc.left + disc.width / 2 - (photo.left + photo.width / 2);
        const shiftY =
          disc.top + disc.height / 2 - (photo.top + photo.height / 2);
        assert.ok(Math.abs(shiftX - draggedMm) < 1, detail);
        assert.ok(Math.abs(shiftY) < 1, detail);

        // The 4 x 6 in frame is 101.6 mm wide: a 2 in mat leaves no opening.
        await click(driver, "button[title=Preview]");
        await click(
          driver,
          "button[title='Standard photo size (101.6×152.4mm)']",
        );
        await click(driver, "button[title='2\" mat width']");
        const onCanvas = await waitFor("the canvas's notice", () =>
          driver.executeScript(
            "return document.querySelector('[data-testid=canvas-view] [role=alert]')?.textContent",
          ),
        );
        assert.equal(onCanvas, MAT_TOO_LARGE);
        saveArtifact("print-editing-mat-too-large.png", await screenshot(x));
        await click(driver, "button[title=Print]");
        const inPanel = await waitFor("the Print panel's notice", () =>
          driver.executeScript(
            "return [...document.querySelectorAll('[role=alert]')].map((e) => e.textContent).join('|')",
          ),
        );
        assert.equal(inPanel, `${MAT_TOO_LARGE}|${MAT_TOO_LARGE}`);
        const jobsBefore = await lastJobId(cups);
        await click(driver, "button[title='Print the selected photo']");
        await waitFor("the refusal", async () =>
          (await bodyText(driver)).includes(
            `Print failed: Error: ${MAT_TOO_LARGE}`,
          ),
        );
        await painted(driver); // the notice has faded in
        saveArtifact("print-editing-mat-refused.png", await screenshot(x));
        assert.equal(await lastJobId(cups), jobsBefore, "a job was made");
      },
      { CUPS_SERVER: cups.CUPS_SERVER },
    );
  } finally {
    profile.remove();
  }
});
