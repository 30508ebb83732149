// Photos reach the library whichever side panel is shown: a photo sent from the phone page (in
// headless Chromium, over loopback) while the Print panel is shown, and files dropped on the
// window while the Preview panel is shown.
import assert from "node:assert/strict";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, test } from "node:test";
import {
  appEnv,
  callFromPage,
  choosePrintPanelEntry,
  makeProfile,
  saveArtifact,
  startApp,
  startX,
  visibleWindows,
  waitFor,
  waitUntilRevealed,
  screenshot,
} from "./harness.mjs";
import { release, startDragSource } from "./drag_source.mjs";
import { hoverOver, recordDrops, waitForEvent } from "./page_drops.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const phoneTools = createRequire(resolve(here, "../upload_page/package.json"));
const { chromium } = phoneTools("playwright-core");
const { Key } = createRequire(resolve(here, "../../frontend/package.json"))(
  "selenium-webdriver",
);
const jsQR = phoneTools("jsqr");
const BROWSER = process.env.VELMORA_CHROMIUM ?? "/usr/bin/chromium";

let x;
let profile;
let session;
let folder;
let browser;
before(async () => {
  x = await startX();
  folder = mkdtempSync(join(tmpdir(), "velmora-roads-"));
  profile = makeProfile("library-roads");
  session = await startApp(x, profile);
  await waitUntilRevealed(session);
  await waitFor(
    "the splash to close",
    async () => (await visibleWindows(x)).length === 1,
  );
  browser = await chromium.launch({
    executablePath: BROWSER,
    headless: true,
    args: ["--no-sandbox"],
  });
});
after(async () => {
  await browser?.close();
  if (session) await callFromPage(session.driver, "stop_http_server", {});
  await session?.quit();
  profile?.remove();
  if (folder) rmSync(folder, { recursive: true, force: true });
  x?.stop();
});

// A 4000 × 3000 JPEG drawn by the page itself, with a gradient so that it is a real picture.
const DRAW_JPEG = `
  const canvas = document.createElement("canvas");
  canvas.width = 4000;
  canvas.height = 3000;
  const context = canvas.getContext("2d");
  const gradient = context.createLinearGradient(0, 0, 4000, 3000);
  gradient.addColorStop(0, arguments[0]);
  gradient.addColorStop(1, "#f2b134");
  context.fillStyle = gradient;
  context.fillRect(0, 0, 4000, 3000);
  return canvas.toDataURL("image/jpeg", 0.9).split(",")[1];`;

async function writePhoto(name, colour) {
  const path = join(folder, name);
  const jpeg = await session.driver.executeScript(DRAW_JPEG, colour);
  writeFileSync(path, Buffer.from(jpeg, "base64"));
  return path;
}

const click = (selector) =>
  waitFor(`${selector} to be pressed`, () =>
    session.driver.executeScript(
      "const e = document.querySelector(arguments[0]); const ready = !!e && !e.disabled; if (ready) e.click(); return ready;",
      selector,
    ),
  );

const showPanel = (name) => click(`button[title="${name}"]`);

const tileNames = () =>
  session.driver.executeScript(
    "return [...document.querySelectorAll('[role=listitem]')].map((t) => t.getAttribute('aria-label'))",
  );

const pageText = () =>
  session.driver.executeScript("return document.body.textContent");

async function libraryNames() {
  const listed = await callFromPage(session.driver, "get_all_photos", {});
  assert.equal(listed.ok, true, JSON.stringify(listed));
  return listed.value.photos.map((photo) => photo.original_name);
}

// The phone address in the QR code the Library panel shows, read as a phone would.
async function phoneAddress(qrDataUrl) {
  const page = await browser.newPage();
  try {
    const pixels = await page.evaluate(async (source) => {
      const image = new Image();
      image.src = source;
      await image.decode();
      const canvas = document.createElement("canvas");
      canvas.width = image.width + 64;
      canvas.height = image.height + 64;
      const context = canvas.getContext("2d");
      context.fillStyle = "#fff";
      context.fillRect(0, 0, canvas.width, canvas.height);
      // The code has no quiet zone of its own; a reader needs one.
      context.drawImage(image, 32, 32);
      const data = context.getImageData(0, 0, canvas.width, canvas.height);
      return { width: data.width, height: data.height, data: [...data.data] };
    }, qrDataUrl);
    const code = jsQR(
      Uint8ClampedArray.from(pixels.data),
      pixels.width,
      pixels.height,
    );
    assert.ok(code, "the QR code does not read");
    return new URL(code.data);
  } finally {
    await page.close();
  }
}

test("a photo sent from the phone while the Print panel is shown joins the library", async () => {
  await click('button[title="Upload from phone"]');
  const qr = await waitFor("the QR code", () =>
    session.driver.executeScript(
      "return document.querySelector('img[alt=\"QR Code\"]')?.src",
    ),
  );
  const address = await phoneAddress(qr);
  assert.equal(address.port, "9181");
  await showPanel("Print");
  await waitFor("the Print panel", async () =>
    (await pageText()).includes("Paper Size"),
  );

  const earlier = await libraryNames();
  // The phone reaches the server over loopback, with the path and query the code names.
  const photo = await writePhoto("from-phone.jpg", "#2a6fdb");
  const phone = await browser.newContext({
    viewport: { width: 390, height: 844 },
    isMobile: true,
    hasTouch: true,
  });
  phone.setDefaultTimeout(120000);
  try {
    const page = await phone.newPage();
    await page.goto(
      `http://127.0.0.1:9181${address.pathname}${address.search}`,
    );
    await page.setInputFiles("#fileInput", [photo]);
    await page.click("#uploadBtn");
    await waitFor("the phone page to report the upload", async () =>
      (await page.textContent("body")).includes(
        "Successfully uploaded 1 photo",
      ),
    );
  } finally {
    await phone.close();
  }
  // The photo keeps the name the phone sent, not the one the server saved it under.
  const [received] = await waitFor(
    "the phone photo in the library",
    async () => {
      const added = (await libraryNames()).filter(
        (name) => !earlier.includes(name),
      );
      return added.length > 0 && added;
    },
  );
  assert.equal(received, "from-phone.jpg");
  saveArtifact("library-roads-print-panel.png", await screenshot(x));

  await showPanel("Library");
  await waitFor("the phone photo's tile", async () =>
    (await tileNames()).includes(received),
  );
  assert.equal(
    await session.driver.executeScript(
      "return !!document.querySelector('button[title=\"Server is running\"]')",
    ),
    true,
    "the phone button does not show the running server",
  );
  assert.ok(
    await session.driver.executeScript(
      "return !!document.querySelector('img[alt=\"QR Code\"]')",
    ),
    "the QR panel is gone",
  );
  saveArtifact("library-roads-phone-back.png", await screenshot(x));
});

test("files dropped while the Preview panel is shown are imported, refusals named", async () => {
  const garden = await writePhoto("garden.jpg", "#3c8d2f");
  const notes = join(folder, "notes.txt");
  writeFileSync(notes, "not a photo");
  await showPanel("Preview");
  await waitFor("the Preview panel", async () =>
    (await pageText()).includes("Frame Size"),
  );
  await recordDrops(session.driver);
  const [win] = await visibleWindows(x);
  const source = await startDragSource(x, appEnv(x, profile), [garden, notes]);
  try {
    await hoverOver(x, session.driver, source, [win.x + 160, win.y + 400]);
    saveArtifact("library-roads-drop-overlay.png", await screenshot(x));
    await release(x);
    await waitForEvent(session.driver, "drag-drop");
  } finally {
    await release(x).catch(() => {});
    await source.stop();
  }
  await waitFor("the dropped photo in the library", async () =>
    (await libraryNames()).includes("garden.jpg"),
  );
  await waitFor("the refusal", async () =>
    (await pageText()).includes("notes.txt: not a supported photo type"),
  );
  assert.ok((await pageText()).includes("Successfully uploaded 1 photo."));
  saveArtifact("library-roads-drop-toasts.png", await screenshot(x));
  assert.equal(
    await session.driver.executeScript(
      "return !!document.querySelector('[data-panel=preview]')",
    ),
    true,
    "the Preview panel was left",
  );
  await showPanel("Library");
  await waitFor("the dropped photo's tile", async () =>
    (await tileNames()).includes("garden.jpg"),
  );
});

test("the custom paper fields take millimetres with one decimal as typed in the real field", async () => {
  const { driver } = session;
  await showPanel("Print");
  await choosePrintPanelEntry(driver, "Letter", "Custom");
  const width = await waitFor("the width field", () =>
    driver
      .findElements({ css: 'input[placeholder="Enter width"]' })
      .then(([field]) => field),
  );
  await width.clear();
  await width.sendKeys("12.5");
  const stored = () =>
    driver.executeScript(
      "return JSON.parse(localStorage.getItem('lumbrix_settings')).paper_width_mm",
    );
  await waitFor(
    "the typed width in the record",
    async () => (await stored()) === 12.5,
  );
  assert.equal(await width.getAttribute("value"), "12.5");
  // Select all, then delete: the side is emptied in one edit.
  await driver.executeScript("arguments[0].select()", width);
  await width.sendKeys("\uE003");
  assert.equal(await width.getAttribute("value"), "");
  assert.equal(await stored(), 12.5, "an emptied side wrote the record");
  assert.ok(
    await driver.executeScript(
      "return !!document.querySelector('input[placeholder=\"Enter height\"]')",
    ),
    "the custom fields went away while a side was empty",
  );
  await width.sendKeys("210.8");
  await waitFor("210.8 in the record", async () => (await stored()) === 210.8);
  // Mending the decimal: the point stays while the new digit is on its way.
  await width.sendKeys("\uE003\uE003");
  await width.sendKeys(".4");
  await waitFor("210.4 in the record", async () => (await stored()) === 210.4);
  assert.equal(await width.getAttribute("value"), "210.4");
  saveArtifact("library-roads-paper-fields.png", await screenshot(x));

  await click('button[title="Help"]');
  await waitFor("the guide", async () =>
    (await pageText()).includes("Quick Start Guide"),
  );
  const guide = await pageText();
  assert.ok(guide.includes("Choose Fit, 100%, 150% or 200%"), guide);
  assert.ok(!guide.includes("mouse scroll"), guide);
  saveArtifact("library-roads-help.png", await screenshot(x));
});

// Every notification the page shows from now on, by its text, in window.__toasts.
const recordToasts = (driver) =>
  driver.executeScript(`
    window.__toasts = [];
    new MutationObserver(() => {
      for (const toast of document.querySelectorAll("[role=status]")) {
        if (!window.__toasts.includes(toast.textContent)) window.__toasts.push(toast.textContent);
      }
    }).observe(document.body, { subtree: true, childList: true });`);

test("an upload the server cannot take ends its placeholder with the reason", async () => {
  const { driver } = session;
  await showPanel("Library");
  const qr = await waitFor("the QR code", () =>
    driver.executeScript(
      "return document.querySelector('img[alt=\"QR Code\"]')?.src",
    ),
  );
  const address = await phoneAddress(qr);
  const earlier = await libraryNames();
  await recordToasts(driver);
  // One byte over the largest file the server takes.
  const form = new FormData();
  form.append("file", new Blob([Buffer.alloc(20_971_521, 0xff)]), "huge.jpg");
  const token = address.searchParams.get("token") ?? "";
  await fetch(
    `http://127.0.0.1:9181/upload?token=${encodeURIComponent(token)}`,
    {
      method: "POST",
      body: form,
    },
  ).catch(() => null);
  const toasts = await waitFor("the failure's notification", async () => {
    const shown = await driver.executeScript("return window.__toasts");
    return (
      shown.some((text) => text.includes("huge.jpg was not received:")) && shown
    );
  });
  assert.ok(
    toasts.some((text) => text.startsWith("Upload Failed")),
    JSON.stringify(toasts),
  );
  assert.equal(
    await driver.executeScript(
      "return [...document.querySelectorAll('[role=listitem]')].filter((t) => t.textContent.includes('Loading...')).length",
    ),
    0,
    "a placeholder stayed",
  );
  assert.deepEqual(await libraryNames(), earlier);
});

// Types into the focused field as the user does: select all, then the new text.
async function replaceTyped(driver, text) {
  const field = await driver.switchTo().activeElement();
  await field.sendKeys(Key.chord(Key.CONTROL, "a"));
  await field.sendKeys(text);
  return field;
}

const frameTiles = () =>
  session.driver.executeScript(`
    return [...document.querySelectorAll("[data-panel=preview] button[aria-pressed]")]
      .map((tile) => tile.textContent)`);

test("the frame size manager: a value typed over Ctrl+A replaces it, the grid follows, deleting asks in the page", async () => {
  const { driver } = session;
  await showPanel("Preview");
  await waitFor("the frame grid", async () =>
    (await frameTiles()).includes('16×20"'),
  );
  await click('button[title="Manage Frame Sizes"]');
  await waitFor("the manager", async () =>
    (await pageText()).includes("Frame Size Manager"),
  );
  await waitFor("Add New Frame Size to be pressed", () =>
    driver.executeScript(`
      const add = [...document.querySelectorAll("[role=dialog] button")]
        .find((button) => button.textContent === "Add New Frame Size");
      add?.click();
      return !!add;`),
  );
  // The first field has the focus; Enter in the last one saves.
  await waitFor("the name field to have the focus", () =>
    driver.executeScript(
      "return document.activeElement?.placeholder === arguments[0]",
      'e.g., 12×16"',
    ),
  );
  await replaceTyped(driver, "Square");
  const width = await driver.findElement({ css: 'input[placeholder="12.0"]' });
  await width.sendKeys("12");
  const height = await driver.findElement({ css: 'input[placeholder="16.0"]' });
  await height.sendKeys("12", Key.ENTER);
  await waitFor("the new size in the grid", async () =>
    (await frameTiles()).includes("Square"),
  );

  await click('[role=dialog] button[title="Edit"]');
  await waitFor("the edited name to have the focus", () =>
    driver.executeScript("return document.activeElement?.value === 'Square'"),
  );
  const name = await replaceTyped(driver, "Cube");
  assert.equal(await name.getAttribute("value"), "Cube");
  const side = await driver.findElement({ css: 'input[placeholder="12.0"]' });
  await side.sendKeys(Key.chord(Key.CONTROL, "a"));
  await side.sendKeys("9.5");
  assert.equal(await side.getAttribute("value"), "9.5");
  await side.sendKeys(Key.ENTER);
  await waitFor("the edited size in the grid", async () => {
    const tiles = await frameTiles();
    return tiles.includes("Cube") && !tiles.includes("Square");
  });

  await click('[role=dialog] button[title="Delete"]');
  const question = await waitFor("the page's confirmation", () =>
    driver.executeScript(
      "return document.querySelector('[role=alertdialog]')?.textContent",
    ),
  );
  assert.match(
    question,
    /^Delete Frame Size.*Are you sure you want to delete this frame size\?/,
  );
  saveArtifact("library-roads-delete-question.png", await screenshot(x));
  await click("[role=alertdialog] button.bg-red-500");
  await waitFor(
    "the size gone from the grid",
    async () => !(await frameTiles()).includes("Cube"),
  );
  await click('[role=dialog] button[aria-label="Close"]');
  await waitFor(
    "the manager closed",
    async () => !(await pageText()).includes("Frame Size Manager"),
  );
});
