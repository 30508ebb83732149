// Prints through the real application to the private CUPS scheduler and measures the job's
// document: where the photo lands on a queue with unequal margins, and prints the queue cannot
// make as asked, which are refused with their reason and leave no job.
import assert from "node:assert/strict";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";
import {
  callFromPage,
  click,
  makeProfile,
  readCupsEnv,
  saveArtifact,
  startX,
  waitFor,
  withApp,
  screenshot,
} from "./harness.mjs";
import {
  isRed,
  jobDocument,
  lastJobId,
  measurePage,
  waitForJob,
} from "./printed_page.mjs";

let x;
let cups;
let folder;
before(async () => {
  assert.ok(process.env.VELMORA_CUPS_ENV, "VELMORA_CUPS_ENV must be set");
  cups = readCupsEnv(process.env.VELMORA_CUPS_ENV);
  folder = mkdtempSync(join(tmpdir(), "velmora-print-paper-"));
  x = await startX();
});
after(() => {
  x?.stop();
  if (folder) rmSync(folder, { recursive: true, force: true });
});

// A 1200 x 900 JPEG drawn by the page: all red, so that the photo's box on paper is its red.
const RED_JPEG = `
  const canvas = document.createElement("canvas");
  canvas.width = 1200;
  canvas.height = 900;
  const context = canvas.getContext("2d");
  context.fillStyle = "#ff0000";
  context.fillRect(0, 0, 1200, 900);
  return canvas.toDataURL("image/jpeg", 0.95).split(",")[1];`;

// A user with one red photo in the library and these print settings stored, as a first run
// leaves them; the second run selects the photo and presses Print. Answers the outcome's
// notice text and the job ids before and after.
async function printRedPhoto(name, settings) {
  const profile = makeProfile(name);
  const scheduler = { CUPS_SERVER: cups.CUPS_SERVER };
  try {
    await withApp(
      x,
      profile,
      async ({ driver }) => {
        const photo = join(folder, `${name}.jpg`);
        writeFileSync(
          photo,
          Buffer.from(await driver.executeScript(RED_JPEG), "base64"),
        );
        const imported = await callFromPage(driver, "import_photo_from_path", {
          filePath: photo,
        });
        assert.equal(imported.ok, true, JSON.stringify(imported));
        await driver.executeScript(
          `const stored = JSON.parse(localStorage.getItem("lumbrix_settings") ?? "{}");
         localStorage.setItem("lumbrix_settings",
           JSON.stringify({ ...stored, ...arguments[0] }));`,
          settings,
        );
      },
      scheduler,
    );
    let outcome;
    const firstJob = await lastJobId(cups);
    await withApp(
      x,
      profile,
      async ({ driver }) => {
        await click(driver, `[role=listitem][aria-label="${name}.jpg"] img`);
        await click(driver, "button[title=Print]");
        await click(driver, "button[title='Print the selected photo']");
        outcome = await waitFor("the print's outcome", () =>
          driver.executeScript(
            `const text = document.body.textContent;
           return text.includes("Print Success") || text.includes("Print Failed")
             ? text : null;`,
          ),
        );
        saveArtifact(`print-paper-${name}.png`, await screenshot(x));
      },
      scheduler,
    );
    return { outcome, firstJob, lastJob: await lastJobId(cups) };
  } finally {
    profile.remove();
  }
}

test("on a queue whose top and bottom margins differ the photo is centred on the sheet", async () => {
  const printed = await printRedPhoto("margins", {
    paper_width_mm: 215.9,
    paper_height_mm: 279.4,
  });
  assert.match(printed.outcome, /Print Success/);
  const job = await waitForJob(cups, printed.firstJob);
  assert.equal(job.queue, "test-ipp");
  const page = await measurePage(jobDocument(cups, job.id));
  await page.savePng("print-paper-margins-sheet.png");
  const photo = page.box(isRed);
  assert.ok(photo, "no photo on the sheet");
  // The page is composed for the whole sheet with the photo in its middle; the queue's margins
  // (1.02 mm top, 11.68 mm bottom) must not move it.
  assert.ok(
    Math.abs(page.widthMm - 215.9) < 0.1 &&
      Math.abs(page.heightMm - 279.4) < 0.1,
  );
  assert.ok(Math.abs(photo.left - photo.right) <= 0.5, JSON.stringify(photo));
  assert.ok(Math.abs(photo.top - photo.bottom) <= 0.5, JSON.stringify(photo));
});

test("prints the queue cannot make as asked are refused with the reason and leave no job", async () => {
  const notes = join(folder, "notes.icc");
  writeFileSync(notes, "not a colour profile\n");
  const cases = [
    {
      name: "custom-paper",
      settings: { paper_width_mm: 150, paper_height_mm: 200 },
      message:
        "Print failed: Failed to print: printer test-ipp does not take 150x200 mm paper",
    },
    {
      name: "unreadable-profile",
      settings: { printer_icc_path: notes },
      message: `Print failed: Failed to load printer ICC profile from ${notes}: the file is empty or not an ICC profile`,
    },
  ];
  for (const c of cases) {
    const printed = await printRedPhoto(c.name, c.settings);
    assert.match(printed.outcome, /Print Failed/, c.name);
    assert.ok(
      printed.outcome.includes(c.message),
      `${c.name}: ${printed.outcome}`,
    );
    assert.equal(printed.lastJob, printed.firstJob, `${c.name} left a job`);
  }
});
