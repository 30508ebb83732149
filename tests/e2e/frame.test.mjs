// The page's own window frame in the real shell: title bar, moving, maximizing, the dialogs of the
// navigation rail, and how the layout looks in the light and the dark scheme.
import assert from "node:assert/strict";
import { execFile, spawn } from "node:child_process";
import { promisify } from "node:util";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import {
  ARTIFACTS,
  callFromPage,
  makeProfile,
  painted,
  sleep,
  startApp,
  startX,
  visibleWindows,
  waitFor,
  waitUntilRevealed,
  windowSettled,
  xdotool,
  installLinkHandler,
} from "./harness.mjs";

const run = promisify(execFile);

let x;
let windowManager;
before(async () => {
  x = await startX();
  // Moving and maximizing are the window manager's work.
  windowManager = spawn("openbox", [], {
    env: { ...process.env, DISPLAY: x.display },
    stdio: "ignore",
  });
});
after(() => {
  windowManager?.kill();
  x?.stop();
});

async function mainWindow() {
  return waitFor("the main window", async () =>
    (await visibleWindows(x)).find((w) => w.width >= 1200 && w.height >= 800),
  );
}

async function geometry(id) {
  const { stdout } = await xdotool(x, ["getwindowgeometry", id]);
  const [, left, top] = stdout.match(/Position: (-?\d+),(-?\d+)/);
  const [, width, height] = stdout.match(/Geometry: (\d+)x(\d+)/);
  return {
    x: Number(left),
    y: Number(top),
    width: Number(width),
    height: Number(height),
  };
}

// Page coordinates of an element's point, on the screen (the window has no frame).
async function screenPoint(driver, win, selector, dx = 0.5, dy = 0.5) {
  const box = await driver.executeScript(
    `const r = document.querySelector(arguments[0]).getBoundingClientRect();
     return [r.left + r.width * arguments[1], r.top + r.height * arguments[2]];`,
    selector,
    dx,
    dy,
  );
  const place = await geometry(win.id);
  return [Math.round(place.x + box[0]), Math.round(place.y + box[1])];
}

const middleTooltip = (driver) =>
  driver.executeScript(
    "return document.querySelector('[data-velmora-drag-region] .velmora-no-drag').children[1].title",
  );

// The window as the screen shows it: the web view's own snapshot leaves images out.
async function screenshot(driver, name) {
  const win = await mainWindow();
  await xdotool(x, ["mousemove", "0", "0"]);
  await painted(driver);
  await windowSettled(x, win.id);
  const place = await geometry(win.id);
  mkdirSync(ARTIFACTS, { recursive: true });
  await run(
    "import",
    [
      "-window",
      "root",
      "-crop",
      `${place.width}x${place.height}+${place.x}+${place.y}`,
      join(ARTIFACTS, name),
    ],
    { env: { ...process.env, DISPLAY: x.display } },
  );
}

async function withApp(name, body, env = {}) {
  const profile = makeProfile(name);
  const saved = { ...process.env };
  Object.assign(process.env, env);
  const session = await startApp(x, profile);
  Object.assign(process.env, saved);
  try {
    await waitUntilRevealed(session);
    await waitFor("the title bar", () =>
      session.driver.executeScript(
        "return !!document.querySelector('[data-velmora-drag-region]')",
      ),
    );
    await body(session.driver, profile);
  } catch (error) {
    console.log(`application log:\n${session.log().slice(-6000)}`);
    throw error;
  } finally {
    await session.quit();
    profile.remove();
  }
}

// Two quick presses on the empty part of the title bar.
async function doubleClickTitleBar(driver, win) {
  const [px, py] = await screenPoint(
    driver,
    win,
    "[data-velmora-drag-region] h1",
  );
  await xdotool(x, ["mousemove", String(px + 200), String(py)]);
  await xdotool(x, ["click", "--repeat", "2", "--delay", "60", "1"]);
}

// A double click on the title bar, repeated while the page has not reached `tooltip`: the window
// manager drops presses that come too soon after the window's last change of state.
async function toggleByDoubleClick(driver, win, tooltip) {
  for (let attempt = 0; attempt < 3; attempt += 1) {
    await doubleClickTitleBar(driver, win);
    const deadline = Date.now() + 3000;
    while (Date.now() < deadline) {
      if ((await middleTooltip(driver)) === tooltip) return;
      await sleep(50);
    }
  }
  assert.fail(`the tooltip never became ${tooltip}`);
}

test("a double click on the title bar maximizes and restores; the tooltip follows", async () => {
  await withApp("maximize", async (driver) => {
    const win = await mainWindow();
    assert.equal(await middleTooltip(driver), "Maximize");
    await toggleByDoubleClick(driver, win, "Restore");
    const big = await geometry(win.id);
    assert.deepEqual([big.width, big.height], [1920, 1080]);
    const glyph = await driver.executeScript(
      "return document.querySelector('[title=Restore] svg').dataset.glyph",
    );
    assert.equal(glyph, "restore");
    await waitFor("the page to fill the screen", () =>
      driver.executeScript(
        "return innerWidth === 1920 && innerHeight === 1080",
      ),
    );
    await toggleByDoubleClick(driver, win, "Maximize");
    const back = await geometry(win.id);
    assert.deepEqual([back.width, back.height], [1200, 800]);
  });
});

// Counts the moves the page has handled with the primary button held; the page's own handler,
// registered first, has seen each of them by then.
const watchHeldMoves = (driver) =>
  driver.executeScript(
    `window.__heldMoves = 0;
     document.addEventListener("mousemove", (e) => { if (e.buttons & 1) window.__heldMoves += 1; }, true);`,
  );

// Waits until the page has handled a held move and whatever it asked of the shell for it has been
// done (calls are answered in order), then gives the window manager time to act on it.
async function settleHeldMove(driver) {
  await waitFor("the page to see the held move", () =>
    driver.executeScript("return window.__heldMoves > 0"),
  );
  await callFromPage(driver, "shell:is_maximized", {});
  await sleep(500);
}

// Waits for the window to leave `start` while the button stays held. On a loaded machine the page
// can ask for the move only after the last motion, and the window manager then waits for one
// more: through a neighbouring pixel back to the same place.
function followsThePointer(win, start) {
  return waitFor("the window to follow the pointer", async () => {
    const now = await geometry(win.id);
    if (now.x !== start.x || now.y !== start.y) return true;
    await xdotool(x, ["mousemove_relative", "1", "0"]);
    await xdotool(x, ["mousemove_relative", "--", "-1", "0"]);
    return false;
  });
}

test("dragging the title bar moves the window; a press among its buttons does not", async () => {
  await withApp("move", async (driver) => {
    const win = await mainWindow();
    const start = await geometry(win.id);
    const [gx, gy] = await screenPoint(
      driver,
      win,
      ".velmora-no-drag",
      0.5,
      0.5,
    );
    // The gap between the first two buttons belongs to the group, not to a button.
    const gap = await driver.executeScript(
      `const [a, b] = document.querySelectorAll(".velmora-no-drag button");
       const ra = a.getBoundingClientRect(), rb = b.getBoundingClientRect();
       return [(ra.right + rb.left) / 2, ra.top + ra.height / 2];`,
    );
    await xdotool(x, [
      "mousemove",
      String(start.x + Math.round(gap[0])),
      String(start.y + Math.round(gap[1])),
    ]);
    await watchHeldMoves(driver);
    await xdotool(x, [
      "mousedown",
      "1",
      "mousemove_relative",
      "--",
      "-150",
      "90",
    ]);
    await settleHeldMove(driver);
    assert.deepEqual(
      await geometry(win.id),
      start,
      "a press in the button group moved the window",
    );
    await xdotool(x, ["mouseup", "1"]);
    assert.ok(gx > 0 && gy > 0);

    const [px, py] = await screenPoint(
      driver,
      win,
      "[data-velmora-drag-region] h1",
      0.5,
      0.5,
    );
    const [fromX, fromY] = [px + 300, py];
    await xdotool(x, [
      "mousemove",
      String(fromX),
      String(fromY),
      "mousedown",
      "1",
    ]);
    // The move begins once the pointer has travelled a few pixels; from there the window follows.
    await xdotool(x, ["mousemove", String(fromX - 6), String(fromY + 2)]);
    await followsThePointer(win, start);
    for (let step = 1; step <= 10; step++) {
      await xdotool(x, [
        "mousemove",
        String(fromX - 6 - 12 * step),
        String(fromY + 2 + 7 * step),
      ]);
    }
    await xdotool(x, ["mouseup", "1"]);
    // The window follows the pointer: by its travel since the press, or since the move began.
    const inPlace = ({ x: left, y: top }) =>
      left - start.x >= -126 &&
      left - start.x <= -120 &&
      top - start.y >= 70 &&
      top - start.y <= 72;
    let moved;
    await waitFor("the window to come to rest", async () =>
      inPlace((moved = await geometry(win.id))),
    ).catch(() => {});
    assert.ok(
      inPlace(moved),
      `moved by ${moved.x - start.x}, ${moved.y - start.y}`,
    );
  });
});

test("the About link opens the maker's site in the system's browser", async () => {
  await withApp("about-link", async (driver, profile) => {
    const handedOver = installLinkHandler(profile);
    const page = await driver.getCurrentUrl();
    await driver.findElement({ css: "button[title=About]" }).click();
    await driver
      .findElement({ xpath: "//button[text()='example.org']" })
      .click();
    const lines = await handedOver();
    assert.equal(lines, "https://example.org\n");
    assert.equal(await driver.getCurrentUrl(), page);
  });
});

// What the engine makes of the sheet: fonts present, WebKit's own scrollbars styled, labels fit.
async function checkRendering(driver, dark) {
  const facts = await driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    document.fonts.ready.then(() => {
      const panel = document.querySelector(".left-panel-scrollbar");
      const overflowing = [...document.querySelectorAll("nav button, .velmora-no-drag button")]
        .filter((b) => b.scrollWidth > b.clientWidth || b.scrollHeight > b.clientHeight)
        .map((b) => b.title);
      done({
        agent: navigator.userAgent,
        dark: matchMedia("(prefers-color-scheme: dark)").matches,
        webkitBars: CSS.supports("selector(::-webkit-scrollbar)"),
        scrollbarWidth: getComputedStyle(panel).scrollbarWidth,
        roboto: document.fonts.check("12px Roboto"),
        overflowing,
        pageScrolls: document.documentElement.scrollHeight > innerHeight,
      });
    });`);
  assert.match(facts.agent, /linux/i);
  assert.equal(facts.dark, dark);
  assert.equal(facts.webkitBars, true);
  assert.equal(facts.scrollbarWidth, "auto");
  assert.equal(facts.roboto, true);
  assert.deepEqual(facts.overflowing, []);
  assert.equal(facts.pageScrolls, false);
}

for (const [scheme, env] of [
  ["light", {}],
  ["dark", { GTK_THEME: "Adwaita:dark" }],
]) {
  test(`the layout with About and with Help open, ${scheme}`, async () => {
    await withApp(
      `shots-${scheme}`,
      async (driver) => {
        await checkRendering(driver, scheme === "dark");
        await screenshot(driver, `layout-${scheme}.png`);
        await driver.findElement({ css: "button[title=About]" }).click();
        await waitFor("the logo", () =>
          driver.executeScript(
            "const logo = document.querySelector('img[alt=Logo]'); return logo.complete && logo.naturalWidth > 0",
          ),
        );
        await screenshot(driver, `about-${scheme}.png`);
        await driver
          .findElement({ css: "[aria-label=About] button[aria-label=Close]" })
          .click();
        await driver.findElement({ css: "button[title=Help]" }).click();
        await waitFor("the guide", () =>
          driver.executeScript(
            "return document.body.textContent.includes('Quick Start Guide')",
          ),
        );
        await screenshot(driver, `help-${scheme}.png`);
        await driver.executeScript(
          "const body = document.querySelector('.custom-scrollbar'); body.scrollTop = body.scrollHeight;",
        );
        await screenshot(driver, `help-tips-${scheme}.png`);
      },
      env,
    );
  });
}
