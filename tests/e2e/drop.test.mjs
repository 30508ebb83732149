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
import { moveInSteps, release, startDragSource } from "./drag_source.mjs";
import {
  drops,
  hoverOver,
  names,
  recordDrops,
  waitForEvent,
} from "./page_drops.mjs";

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
    await hoverOver(x, driver, source, [win.x + 400, win.y + 300]);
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
    await hoverOver(x, driver, source, target);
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
