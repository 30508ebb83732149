// Files dropped on the real main window from another X client reach the page only as the shell's
// drag-and-drop events, with the files' real paths; the web view never loads a dropped file.
import assert from "node:assert/strict";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { after, before, test } from "node:test";
import {
  appEnv,
  makeProfile,
  sleep,
  startApp,
  startX,
  visibleWindows,
  waitFor,
  waitUntilRevealed,
} from "./harness.mjs";
import {
  moveInSteps,
  pressAndStartDrag,
  release,
  startDragSource,
} from "./drag_source.mjs";

let x;
let files;
let filesDir;
let profile;
let session;
before(async () => {
  x = await startX();
  // Names whose URIs need escaping: a space, letters outside ASCII, and a percent sign.
  filesDir = mkdtempSync(join(tmpdir(), "velmora-drop-"));
  files = ["b c.jpg", "été ünï.JPG", "100% crop.png"].map((name) => {
    const path = join(filesDir, name);
    writeFileSync(path, "not really an image");
    return path;
  });
  profile = makeProfile("drop");
  session = await startApp(x, profile);
  await waitUntilRevealed(session);
  // The splash sits above the main window's middle until it closes.
  await waitFor(
    "the splash to close",
    async () => (await visibleWindows(x)).length === 1,
  );
});
after(async () => {
  await session?.quit();
  profile?.remove();
  if (filesDir) rmSync(filesDir, { recursive: true, force: true });
  x?.stop();
});

async function mainWindow() {
  const windows = await visibleWindows(x);
  const main = windows.find((w) => w.width >= 1200 && w.height >= 800);
  assert.ok(main, `no main window among ${JSON.stringify(windows)}`);
  return main;
}

// Records the shell's drag-and-drop events, and any drag event the document itself receives,
// in window.__drops; resolves once every listener is registered with the shell.
function recordDrops(driver) {
  return driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    const log = (window.__drops = { shell: [], page: [] });
    for (const type of ["dragenter", "dragover", "dragleave", "drop"])
      document.addEventListener(type, () => log.page.push(type), true);
    const record = ({ event, payload }) => log.shell.push({ event, payload });
    const { dragDrop } = window.__velmora;
    Promise.all([dragDrop.onEnter(record), dragDrop.onOver(record),
                 dragDrop.onLeave(record), dragDrop.onDrop(record)])
      .then(() => done(location.href), (error) => done("listen failed: " + error));`);
}

const drops = (driver) => driver.executeScript("return window.__drops");
const names = (log) => log.shell.map((entry) => entry.event);

// Waits until the page has recorded `count` events named `event`; the failure shows the log.
async function waitForEvent(driver, event, count = 1) {
  let log;
  try {
    return await waitFor(`${count} "${event}" event(s)`, async () => {
      log = await drops(driver);
      return log.shell.filter((e) => e.event === event).length >= count && log;
    });
  } catch (error) {
    error.message += `; the page saw ${JSON.stringify(log)}`;
    throw error;
  }
}

// With a drag from the source under way, brings the pointer onto `target` and waits until the
// page has seen the drag over it twice: the second position message leaves the source only once
// the target's answer to the first has reached it, so the source knows its drop is accepted.
async function hoverOver(driver, source, target) {
  await pressAndStartDrag(x, source);
  const from = [source.centre[0] + 20, source.centre[1]];
  await moveInSteps(x, from, target);
  await waitForEvent(driver, "drag-over");
  const seen = (await drops(driver)).shell.length;
  await moveInSteps(x, target, [target[0] + 10, target[1] + 10], 2);
  await waitFor("a second drag-over", async () => {
    const log = await drops(driver);
    return log.shell.length > seen && log.shell.at(-1).event === "drag-over";
  });
}

async function withSource(body) {
  const source = await startDragSource(x, appEnv(x, profile), files);
  try {
    await body(source);
  } catch (error) {
    console.log(`drag source:\n${source.output()}`);
    console.log(`application log:\n${session.log().slice(-6000)}`);
    throw error;
  } finally {
    await release(x).catch(() => {});
    await source.stop();
  }
}

test("files dropped on the main window reach the page as paths; the view stays on its page", async () => {
  const { driver } = session;
  const page = await recordDrops(driver);
  assert.match(page, /^velmora:\/\/localhost\//);
  const win = await mainWindow();
  await withSource(async (source) => {
    await hoverOver(driver, source, [win.x + 400, win.y + 300]);
    await release(x);
    const log = await waitForEvent(driver, "drag-drop");
    await waitFor("the source to end its drag", () => source.count("end") > 0);

    const sequence = names(log);
    assert.equal(sequence[0], "drag-enter", `events: ${sequence}`);
    assert.equal(sequence.at(-1), "drag-drop", `events: ${sequence}`);
    assert.ok(
      sequence.slice(1, -1).every((name) => name === "drag-over") &&
        sequence.length >= 4,
      `between enter and drop only drag-over is expected: ${sequence}`,
    );
    const { payload } = log.shell.at(-1);
    assert.deepEqual(payload.paths, files);
    assert.ok(
      payload.position.x > 0 &&
        payload.position.x < win.width &&
        payload.position.y > 0 &&
        payload.position.y < win.height,
      `drop position ${JSON.stringify(payload.position)} outside the view`,
    );
    // The source sent escaped URIs: the paths above were decoded by the shell.
    assert.deepEqual(
      source.offered(),
      files.map((file) => pathToFileURL(file).href),
    );
    assert.deepEqual(log.page, [], "the document saw the drag itself");
    assert.equal(source.count("data"), 1);
  });
  // A load of a dropped file would replace the document, and with it the recorded log.
  await sleep(300);
  assert.equal(await driver.getCurrentUrl(), page);
  assert.ok(await drops(driver), "the page was reloaded after the drop");
});

test("a drag that leaves the window without dropping ends with drag-leave and no drop", async () => {
  const { driver } = session;
  await recordDrops(driver);
  const win = await mainWindow();
  await withSource(async (source) => {
    const target = [win.x + 500, win.y + 400];
    await hoverOver(driver, source, target);
    await moveInSteps(x, target, source.centre);
    const log = await waitForEvent(driver, "drag-leave");
    await release(x);
    await waitFor("the source to end its drag", () => source.count("end") > 0);

    const sequence = names(log);
    assert.equal(sequence[0], "drag-enter", `events: ${sequence}`);
    assert.equal(sequence.at(-1), "drag-leave", `events: ${sequence}`);
    assert.deepEqual((await drops(driver)).shell.length, sequence.length);
    assert.equal(source.count("data"), 0, "the files were handed over");
  });
});
