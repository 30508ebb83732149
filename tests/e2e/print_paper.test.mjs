// Prints through the real application to the private CUPS scheduler and measures the job's
// document: where the photo lands on a queue with unequal margins, and prints the queue cannot
// make as asked, which are refused with their reason and leave no job.
import assert from "node:assert/strict";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { connect, createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";
import {
  callFromPage,
  choosePrintPanelEntry,
  click,
  makeProfile,
  readCupsEnv,
  saveArtifact,
  startX,
  waitFor,
  withApp,
  screenshot,
  sleep,
} from "./harness.mjs";
import {
  isRed,
  jobDocument,
  lastJobId,
  measurePage,
  pdfImages,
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

// The scheduler as the application reaches it: a socket that hands every connection on to the
// private scheduler, which the test can stop and start again as a stopped print service would.
function schedulerLine(target, path) {
  const sockets = new Set();
  let server = null;
  const start = () =>
    new Promise((done, fail) => {
      rmSync(path, { force: true });
      server = createServer((client) => {
        const upstream = connect(target);
        for (const socket of [client, upstream]) {
          sockets.add(socket);
          socket.on("close", () => sockets.delete(socket));
          socket.on("error", () => {
            client.destroy();
            upstream.destroy();
          });
        }
        client.pipe(upstream).pipe(client);
      });
      server.once("error", fail);
      server.listen(path, done);
    });
  const stop = () =>
    new Promise((done) => {
      for (const socket of sockets) socket.destroy();
      server.close(() => {
        rmSync(path, { force: true });
        done();
      });
    });
  return { start, stop };
}

// Records the commands the page calls, in order.
const RECORD_COMMANDS = `
  const shell = window.__velmora;
  const invoke = shell.invoke.bind(shell);
  window.__commands = [];
  shell.invoke = (command, args) => {
    window.__commands.push(command);
    return invoke(command, args);
  };`;

// Presses Print; the page keeps the outcome's notice, how long after the press it appeared and
// the commands called meanwhile as window.__outcome.
const PRESS_PRINT = `
  const outcome = () =>
    [...document.querySelectorAll("[role=status]")]
      .map((notice) => notice.textContent)
      .find((text) => text.startsWith("Print Success") || text.startsWith("Print Failed"));
  window.__commands.length = 0;
  window.__outcome = null;
  const pressed = performance.now();
  document.querySelector("button[title='Print the selected photo']").click();
  const watch = setInterval(() => {
    const text = outcome();
    if (!text) return;
    clearInterval(watch);
    window.__outcome = { text, ms: Math.round(performance.now() - pressed), commands: [...window.__commands] };
  }, 5);`;

// A page of 20 x 30 inches takes long to make on a loaded machine.
const POSTER_WAIT_MS = 300000;

async function pressPrint(driver, waitMs = 0) {
  await driver.executeScript(PRESS_PRINT);
  const outcome = () => driver.executeScript("return window.__outcome");
  if (!waitMs) return waitFor("the print's outcome", outcome);
  const until = Date.now() + waitMs;
  for (;;) {
    const value = await outcome();
    if (value) return value;
    if (Date.now() > until)
      throw new Error("timed out waiting for the print's outcome");
    await sleep(250);
  }
}

async function closeNotices(driver) {
  await driver.executeScript(
    `document.querySelectorAll("[role=status] button[aria-label=Close]")
       .forEach((button) => button.click());`,
  );
  await waitFor(
    "the notices to close",
    async () =>
      (await driver.executeScript(
        "return document.querySelectorAll('[role=status] button[aria-label=Close]').length",
      )) === 0,
  );
}

const CMYK_PROFILE = "/usr/share/color/icc/ghostscript/default_cmyk.icc";
const NOTHING_READ = [
  "read_file_as_base64",
  "read_photo_for_print",
  "print_photo_cross_platform",
];

test("prints that cannot work are refused at once with their reason, and a 20 x 30 inch page prints where it fits", async () => {
  const profile = makeProfile("refusals");
  const line = schedulerLine(cups.CUPS_SERVER, join(folder, "line.sock"));
  await line.start();
  try {
    await withApp(
      x,
      profile,
      async ({ driver }) => {
        const photo = join(folder, "poster.jpg");
        writeFileSync(
          photo,
          Buffer.from(await driver.executeScript(RED_JPEG), "base64"),
        );
        const imported = await callFromPage(driver, "import_photo_from_path", {
          filePath: photo,
        });
        assert.equal(imported.ok, true, JSON.stringify(imported));
        // The library lists what it holds when the page starts.
        await driver.navigate().refresh();
        await click(driver, `[role=listitem][aria-label="poster.jpg"] img`);
        await click(driver, "button[title=Print]");
        await waitFor("the printers", () =>
          driver.executeScript(
            "return document.querySelector('[data-printer-search=found]')",
          ),
        );
        await driver.executeScript(RECORD_COMMANDS);
        const refused = async (label, reason) => {
          const firstJob = await lastJobId(cups);
          const outcome = await pressPrint(driver);
          console.log(`${label}: refused ${outcome.ms} ms after the press`);
          assert.ok(
            outcome.text.includes(`Print failed: ${reason}`),
            `${label}: ${outcome.text}`,
          );
          for (const command of NOTHING_READ)
            assert.ok(
              !outcome.commands.includes(command),
              `${label}: ${command}`,
            );
          assert.equal(await lastJobId(cups), firstJob, `${label} left a job`);
          await waitFor("the notice in its place", () =>
            driver.executeScript(
              `const notice = document.querySelector("[role=status][data-phase=shown]");
               return notice && getComputedStyle(notice).opacity === "1";`,
            ),
          );
          saveArtifact(`print-paper-${label}.png`, await screenshot(x));
          await closeNotices(driver);
        };

        await choosePrintPanelEntry(driver, "Letter", '20×30"');
        await refused(
          "20x30-on-letter",
          "printer test-ipp does not take 508 × 762 mm paper",
        );

        await choosePrintPanelEntry(driver, '20×30"', '8.5×11" (Letter)');
        await click(driver, "label.switch-label");
        const path = await waitFor("the profile field", () =>
          driver
            .findElements({
              css: 'input[placeholder="Enter ICC profile path"]',
            })
            .then(([field]) => field),
        );
        await path.sendKeys(CMYK_PROFILE);
        await refused(
          "cmyk-profile",
          `the profile ${CMYK_PROFILE} is a CMYK profile; choose an RGB printer profile`,
        );

        await line.stop();
        await refused(
          "stopped-scheduler",
          "the print service is not reachable",
        );
        await line.start();

        await click(driver, "label.switch-label");
        await choosePrintPanelEntry(driver, "test-ipp", "test-poster");
        await choosePrintPanelEntry(driver, "Letter", '20×30"');
        const firstJob = await lastJobId(cups);
        const printed = await pressPrint(driver, POSTER_WAIT_MS);
        console.log(
          `20 x 30 inches on test-poster: printed in ${printed.ms} ms`,
        );
        assert.match(printed.text, /Print Success/);
        const job = await waitForJob(cups, firstJob);
        assert.equal(job.queue, "test-poster");
        const document = jobDocument(cups, job.id);
        const page = await measurePage(document, { dpi: 20 });
        await page.savePng("print-paper-20x30-sheet.png");
        assert.ok(
          Math.abs(page.widthMm - 508) < 0.1 &&
            Math.abs(page.heightMm - 762) < 0.1,
          `${page.widthMm} x ${page.heightMm} mm`,
        );
        // Composed at the highest resolution within the page budget, the image fills the
        // sheet: 546 dpi, the job scaling it to the device's 600.
        const [image] = await pdfImages(document);
        assert.deepEqual([image.width, image.height], [10920, 16380]);
        const red = page.box(isRed);
        assert.ok(red, "no photo on the sheet");
        assert.ok(Math.abs(red.left - red.right) <= 2, JSON.stringify(red));
        assert.ok(Math.abs(red.top - red.bottom) <= 2, JSON.stringify(red));
      },
      { CUPS_SERVER: join(folder, "line.sock") },
    );
  } finally {
    await line.stop().catch(() => {});
    profile.remove();
  }
});
