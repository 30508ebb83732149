import assert from "node:assert/strict";
import { execFile, spawn } from "node:child_process";
import { promisify } from "node:util";
import { mkdirSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import {
  APP,
  appEnv,
  callFromPage,
  endApp,
  makeProfile,
  processStartedAt,
  saveArtifact,
  sleep,
  startApp,
  startX,
  uptime,
  visibleWindowCount,
  visibleWindows,
  waitFor,
  withApp,
  waitUntilRevealed,
  xdotool,
  installLinkHandler,
  screenshot,
} from "./harness.mjs";

let x;
before(async () => {
  x = await startX();
});
after(() => x?.stop());

const isSplash = (w) => w.width === 540 && w.height === 360;
const isMain = (w) => w.width === 1200 && w.height === 800;
// A listing taken while the window manager is at work can miss a window for a moment.
const mainWindow = async (x) => (await visibleWindows(x)).find(isMain);

test("the splash shows first, main follows no earlier than 2 s after start, then the splash closes", async () => {
  const profile = makeProfile("handover");
  const session = await startApp(x, profile);
  try {
    const pid = await waitFor("the application's process", () =>
      session.appPid(),
    );
    const startedAt = processStartedAt(pid);
    let splashSeenAt = null;
    let mainSeenAt = null;
    await waitFor(
      "the main window",
      async () => {
        const windows = await visibleWindows(x);
        const now = uptime();
        if (splashSeenAt === null && windows.some(isSplash)) splashSeenAt = now;
        if (windows.some(isMain)) mainSeenAt = now;
        return mainSeenAt !== null;
      },
      20,
    );
    assert.ok(splashSeenAt !== null, "the splash was never seen");
    assert.ok(
      splashSeenAt < mainSeenAt,
      "the splash must come before the main window",
    );
    assert.ok(
      mainSeenAt - startedAt >= 2.0 - 0.01,
      `main shown ${mainSeenAt - startedAt}s after start`,
    );

    await waitFor(
      "the splash to close",
      async () => !(await visibleWindows(x)).some(isSplash),
    );
    const windows = await visibleWindows(x);
    assert.equal(windows.length, 1);
    assert.ok(isMain(windows[0]));

    await waitUntilRevealed(session);
    saveArtifact("main-window.png", await screenshot(x));
  } finally {
    await session.quit();
    profile.remove();
  }
});

test("page calls: bad arguments and unknown commands reject with a string; right click opens no menu", async () => {
  const profile = makeProfile("bridge");
  const session = await startApp(x, profile);
  try {
    const { driver } = session;
    await waitUntilRevealed(session);
    const bad = await callFromPage(driver, "read_file_as_base64", {
      path: "/etc/hostname",
    });
    assert.equal(bad.ok, false);
    assert.equal(bad.type, "string");
    assert.match(bad.value, /filePath/);

    const unknown = await callFromPage(driver, "no_such_command", {});
    assert.deepEqual([unknown.ok, unknown.type], [false, "string"]);
    assert.match(unknown.value, /no_such_command/);

    const own = await callFromPage(driver, "set_complete", {
      task: "Frontend",
    });
    assert.deepEqual(own, {
      ok: false,
      type: "string",
      value: "Invalid task: Frontend",
    });

    // A lone surrogate in a call's text is replaced as other invalid text is.
    const lone = await driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       window.__velmora
         .invoke("set_complete", { task: "Front" + String.fromCharCode(0xd800) })
         .then((value) => done({ ok: true, value }), (value) => done({ ok: false, value }));`,
    );
    assert.deepEqual(lone, { ok: false, value: "Invalid task: Front\ufffd" });

    assert.deepEqual(await callFromPage(driver, "get_platform_info", {}), {
      ok: true,
      value: "linux",
    });

    // The listing is answered with JSON text the library wrote itself: the page gets the object.
    await callFromPage(driver, "init_photo_database", {});
    assert.deepEqual(await callFromPage(driver, "get_all_photos", {}), {
      ok: true,
      value: { photos: [], total_count: 0, total_size: 0 },
    });

    await waitFor(
      "the splash to close",
      async () => !(await visibleWindows(x)).some(isSplash),
    );
    const [main] = (await visibleWindows(x)).filter(isMain);
    const before = await visibleWindowCount(x);
    // Listened for last: whether the page's guards kept the engine from opening its menu.
    await driver.executeScript(
      `window.__menuRefused = null;
       window.addEventListener("contextmenu", (e) => (window.__menuRefused = e.defaultPrevented));`,
    );
    await xdotool(x, [
      "mousemove",
      "--window",
      main.id,
      "600",
      "400",
      "click",
      "3",
    ]);
    const refused = await waitFor("the page to see the right click", () =>
      driver.executeScript(
        "return window.__menuRefused === null ? null : { refused: window.__menuRefused }",
      ),
    );
    assert.deepEqual(refused, { refused: true }, "the page let its menu open");
    assert.equal(await visibleWindowCount(x), before, "a context menu opened");

    // The same click on a page without the guards does open the menu: the check can see one.
    await driver.get("velmora://localhost/splashscreen.html");
    await xdotool(x, [
      "mousemove",
      "--window",
      main.id,
      "600",
      "400",
      "click",
      "3",
    ]);
    await waitFor(
      "the context menu of an unguarded page",
      async () => (await visibleWindowCount(x)) > before,
    );
    await xdotool(x, ["key", "Escape"]);
  } finally {
    await session.quit();
    profile.remove();
  }
});

test("the embedded files are served from the application's origin with their types", async () => {
  const profile = makeProfile("scheme");
  const session = await startApp(x, profile);
  try {
    const { driver } = session;
    assert.equal(
      await driver.getCurrentUrl(),
      "velmora://localhost/index.html",
    );
    const served = await driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      const paths = ["/", "/splashscreen.html", "/logo.png", "/favicon.ico", "/icon.png", "/no/such/page",
                     document.querySelector("script[type=module]").getAttribute("src"),
                     document.querySelector("link[rel=stylesheet]").getAttribute("href")];
      Promise.all(paths.map(async (path) => {
        const response = await fetch(path);
        const body = await response.text();
        return [path, response.status, response.headers.get("content-type"), body.includes('id="root"')];
      })).then(done, (error) => done(String(error)));`);
    const [, , , , , , script, style] = served.map(([path]) => path);
    assert.deepEqual(served, [
      ["/", 200, "text/html", true],
      ["/splashscreen.html", 200, "text/html", false],
      ["/logo.png", 200, "image/png", false],
      ["/favicon.ico", 200, "image/vnd.microsoft.icon", false],
      ["/icon.png", 200, "text/html", true],
      ["/no/such/page", 200, "text/html", true],
      [script, 200, "text/javascript", false],
      [style, 200, "text/css", false],
    ]);
  } finally {
    await session.quit();
    profile.remove();
  }
});

async function xprop(...args) {
  const { stdout } = await promisify(execFile)(
    "xprop",
    args.length === 1 ? ["-id", args[0]] : args,
    { env: { ...process.env, DISPLAY: x.display } },
  );
  return stdout;
}

// A window manager announces itself on the root window once it manages the screen; windows
// mapped before that may be taken over late and miss early requests.
const managerRunning = async () =>
  /_NET_SUPPORTING_WM_CHECK\(WINDOW\)/.test(
    await xprop("-root", "_NET_SUPPORTING_WM_CHECK"),
  );

// Opens a picker from the page and answers the system's dialog with `answer` (keys typed into it).
async function pickFromPage(
  session,
  command,
  answer,
  call = () => callFromPage(session.driver, command, {}),
) {
  const ids = async () =>
    (
      await xdotool(x, ["search", "--onlyvisible", "--name", ".*"]).catch(
        () => ({ stdout: "" }),
      )
    ).stdout
      .split("\n")
      .filter(Boolean);
  const before = await ids();
  const reply = call();
  // Awaited below; until then a failed call must not count as unhandled.
  reply.catch(() => undefined);
  const [dialog] = await waitFor("the file dialog", async () => {
    const fresh = (await ids()).filter((id) => !before.includes(id));
    return fresh.length ? fresh : null;
  });
  await sleep(500);
  await xdotool(x, ["windowfocus", "--sync", dialog]);
  await answer();
  return reply;
}

test("the photo dialog lists images of any letter case; cancelled pickers answer [] and null", async () => {
  const profile = makeProfile("dialog");
  const folder = join(profile.root, "pictures");
  mkdirSync(folder);
  for (const name of ["IMG_0001.JPG", "b c.png", "notes.txt", "scan.TiFf"]) {
    writeFileSync(join(folder, name), "x");
  }
  const session = await startApp(x, profile);
  try {
    await waitUntilRevealed(session);
    // The page's call is answered once the dialog has been worked through; a loaded machine
    // takes longer than the driver's usual half minute.
    await session.driver.manage().setTimeouts({ script: 120000 });
    await waitFor(
      "the splash to close",
      async () => !(await visibleWindows(x)).some(isSplash),
    );
    const picked = await pickFromPage(
      session,
      "select_photo_files",
      async () => {
        await xdotool(x, ["key", "ctrl+l"]);
        await sleep(300);
        await xdotool(x, ["type", "--delay", "10", `${folder}/`]);
        await sleep(300);
        await xdotool(x, ["key", "Return"]);
        await sleep(800);
        // A list still filling in when the first selection comes keeps only its first row
        // selected; selecting all again once it has filled picks every file.
        await xdotool(x, ["key", "ctrl+a"]);
        await sleep(800);
        await xdotool(x, ["key", "ctrl+a"]);
        await sleep(300);
        await xdotool(x, ["key", "Return"]);
      },
    );
    assert.deepEqual(picked, {
      ok: true,
      value: ["IMG_0001.JPG", "b c.png", "scan.TiFf"].map((name) =>
        join(folder, name),
      ),
    });
    const escape = () => xdotool(x, ["key", "Escape"]);
    assert.deepEqual(
      await pickFromPage(session, "select_photo_files", escape),
      { ok: true, value: [] },
    );
    assert.deepEqual(await pickFromPage(session, "select_icc_file", escape), {
      ok: true,
      value: null,
    });
  } finally {
    await session.quit();
    profile.remove();
  }
});

// Longer than WebKit keeps the shared script context of the page's messages once none come.
const OUTLAST_CONTEXT_MS = 11000;
const PAD_CHARS = 48 << 20;
const READ_BYTES = 12 << 20;

// A call with a large argument, made in the page so that it does not cross the driver.
const PADDED_CALL = `
  const done = arguments[arguments.length - 1];
  window.__velmora.invoke(arguments[0], { pad: "p".repeat(arguments[1]) }).then(
    (value) => done({ ok: true, value }), (value) => done({ ok: false, value }));`;

// Several large answers at once, and a small call among them.
const LARGE_ANSWERS = `
  const done = arguments[arguments.length - 1];
  const bridge = window.__velmora;
  const reads = [1, 2, 3].map(() =>
    bridge.invoke("read_file_as_base64", { filePath: arguments[0] }).then((t) => t.length));
  Promise.all([...reads, bridge.invoke("get_platform_info")]).then(done, (e) => done(String(e)));`;

// The answer to a dialog held open past the lifetime of its message's script context is built
// and returned after that context is gone; the large answers after it, too.
test("calls that outlast their message's script context answer, and large answers follow", async () => {
  const profile = makeProfile("long-calls");
  const file = join(profile.root, "large.bin");
  writeFileSync(file, Buffer.alloc(READ_BYTES, 7));
  const base64Length = Math.ceil(READ_BYTES / 3) * 4;
  try {
    await withApp(x, profile, async (session) => {
      const { driver } = session;
      await driver.manage().setTimeouts({ script: 120000 });
      await waitFor(
        "the splash to close",
        async () => !(await visibleWindows(x)).some(isSplash),
      );
      for (let round = 1; round <= 2; round++) {
        const held = await pickFromPage(
          session,
          "select_photo_files",
          async () => {
            await sleep(OUTLAST_CONTEXT_MS);
            await xdotool(x, ["key", "Escape"]);
          },
          () =>
            driver.executeAsyncScript(
              PADDED_CALL,
              "select_photo_files",
              PAD_CHARS,
            ),
        );
        assert.deepEqual(held, { ok: true, value: [] }, `round ${round}`);
        assert.deepEqual(await driver.executeAsyncScript(LARGE_ANSWERS, file), [
          base64Length,
          base64Length,
          base64Length,
          "linux",
        ]);
      }
      assert.doesNotMatch(
        session.log(),
        /AddressSanitizer|runtime error:|Segmentation fault/,
      );
    });
  } finally {
    profile.remove();
  }
});

test("under a window manager the title bar commands and window services drive the main window", async () => {
  const profile = makeProfile("wm");
  const manager = spawn("openbox", ["--sm-disable"], {
    env: appEnv(x, profile),
    stdio: "ignore",
  });
  await waitFor("the window manager", managerRunning);
  const session = await startApp(x, profile);
  try {
    const { driver } = session;
    const splash = await waitFor("the splash", async () =>
      (await visibleWindows(x)).find(isSplash),
    );
    const splashState = await xprop(splash.id);
    assert.match(splashState, /_NET_WM_STATE_ABOVE/);
    assert.match(splashState, /_NET_WM_STATE_SKIP_TASKBAR/);
    assert.match(splashState, /program specified minimum size: 540 by 360/);
    assert.match(splashState, /program specified maximum size: 540 by 360/);

    await waitUntilRevealed(session);
    await waitFor(
      "the splash to close",
      async () => !(await visibleWindows(x)).some(isSplash),
    );
    const main = await waitFor("the main window", () => mainWindow(x));
    assert.match(
      await xprop(main.id),
      /program specified minimum size: 1200 by 800/,
    );
    const size = async () =>
      (await visibleWindows(x)).map((w) => `${w.width}x${w.height}`);
    const maximized = () => callFromPage(driver, "shell:is_maximized", {});

    await driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      window.__resizes = [];
      window.__velmora.window.onResized((e) => window.__resizes.push(e.payload)).then(() => done());`);
    assert.deepEqual(await maximized(), { ok: true, value: false });
    assert.deepEqual(await callFromPage(driver, "toggle_maximize", {}), {
      ok: true,
      value: null,
    });
    await waitFor(
      "the maximized window",
      async () => (await maximized()).value === true,
    );
    // The manager may report the state before the window is shown again at its new size.
    await waitFor(
      "the main window at the screen's size",
      async () => (await size()).join() === "1920x1080",
    );
    await waitFor("the resize event", () =>
      driver.executeScript(
        "return window.__resizes.some((s) => s.width === 1920 && s.height === 1080)",
      ),
    );
    assert.deepEqual(await callFromPage(driver, "toggle_maximize", {}), {
      ok: true,
      value: null,
    });
    await waitFor(
      "the restored window",
      async () => (await maximized()).value === false,
    );
    await waitFor(
      "the first size",
      async () => (await size()).join() === "1200x800",
    );

    // The page's title bar: a press and move drags the window, a double press maximizes it.
    await driver.executeScript(`
      const bar = document.createElement("div");
      bar.setAttribute("data-velmora-drag-region", "");
      bar.style.cssText = "position:fixed;left:0;top:0;width:100%;height:40px;z-index:99999";
      document.body.appendChild(bar);
      window.__held = { presses: 0, moves: 0 };
      document.addEventListener("mousedown", () => (window.__held.presses += 1), true);
      document.addEventListener("mousemove", (e) => {
        if (e.buttons & 1) window.__held.moves += 1;
      }, true);`);
    const held = (what) =>
      waitFor(`the page to see the ${what}`, () =>
        driver.executeScript(`return window.__held.${what} > 0`),
      );
    const before = await waitFor("the main window", () => mainWindow(x));
    await xdotool(x, [
      "mousemove",
      "--window",
      before.id,
      "600",
      "20",
      "mousedown",
      "1",
    ]);
    await held("presses");
    // The first step reaches the page, which hands the move to the window manager; the second
    // may go to the manager straight away.
    await xdotool(x, ["mousemove_relative", "--", "-50", "-25"]);
    await held("moves");
    await xdotool(x, ["mousemove_relative", "--", "-50", "-25"]);
    // On a loaded machine the window manager can take the move over only after the last step, and
    // then waits for a motion: one more, through a neighbouring pixel back to the same place.
    await waitFor("the dragged window", async () => {
      const now = await mainWindow(x);
      if (now && now.x !== before.x) return true;
      await xdotool(x, ["mousemove_relative", "1", "0"]);
      await xdotool(x, ["mousemove_relative", "--", "-1", "0"]);
      return false;
    });
    await xdotool(x, ["mouseup", "1"]);
    // The listing may still show the window on its way; the failure below shows where it stopped.
    let moved;
    await waitFor("the window to come to rest", async () => {
      moved = await mainWindow(x);
      return moved && moved.x - before.x === -100 && moved.y - before.y === -50;
    }).catch(() => {});
    assert.ok(moved, "the main window is no longer listed");
    assert.deepEqual([moved.x - before.x, moved.y - before.y], [-100, -50]);
    await xdotool(x, [
      "mousemove",
      "--window",
      moved.id,
      "600",
      "20",
      "click",
      "--repeat",
      "2",
      "1",
    ]);
    await waitFor(
      "the maximized window",
      async () => (await maximized()).value === true,
    );
    assert.deepEqual(await callFromPage(driver, "toggle_maximize", {}), {
      ok: true,
      value: null,
    });
    await waitFor(
      "the restored window",
      async () => (await maximized()).value === false,
    );

    // With the button up there is no move to begin: the window manager would take the pointer
    // with no button to let go of, and the window would follow it until the next click.
    const resting = await mainWindow(x);
    assert.deepEqual(await callFromPage(driver, "shell:start_dragging", {}), {
      ok: false,
      type: "string",
      value: "the press that would move or resize the window has ended",
    });
    await xdotool(x, ["mousemove_relative", "--", "-80", "60"]);
    const edge = await callFromPage(driver, "shell:start_resize", {
      edge: "middle",
    });
    assert.deepEqual([edge.ok, edge.type], [false, "string"]);
    assert.match(edge.value, /edge/);

    assert.deepEqual(await callFromPage(driver, "minimize_window", {}), {
      ok: true,
      value: null,
    });
    await waitFor(
      "the minimized window",
      async () => (await visibleWindows(x)).length === 0,
    );
    // The manager has acted on everything before the minimize, the pointer's travel included.
    const { stdout } = await xdotool(x, ["getwindowgeometry", resting.id]);
    assert.match(stdout, new RegExp(`Position: ${resting.x},${resting.y} `));
  } finally {
    await session.quit();
    manager.kill();
    profile.remove();
  }
});

test("a second launch hands over and exits 0; the first keeps running, main hidden until the reveal", async () => {
  const profile = makeProfile("single");
  const session = await startApp(x, profile);
  const launchAgain = () =>
    new Promise((done) => {
      const second = spawn(APP, ["/photos/IMG_0001.JPG"], {
        env: appEnv(x, profile),
        stdio: "ignore",
      });
      second.once("exit", done);
    });
  try {
    await waitFor("the splash", async () =>
      (await visibleWindows(x)).some(isSplash),
    );
    assert.equal(await launchAgain(), 0);
    assert.ok(
      !(await visibleWindows(x)).some(isMain),
      "the hand-over showed the hidden main window",
    );

    await waitUntilRevealed(session);
    await waitFor(
      "the splash to close",
      async () => !(await visibleWindows(x)).some(isSplash),
    );
    assert.equal(await launchAgain(), 0);
    assert.equal(
      (await visibleWindows(x)).length,
      1,
      "the second launch showed a window",
    );
    assert.equal(await session.driver.executeScript("return 1 + 1"), 2);
  } finally {
    await session.quit();
    profile.remove();
  }
});

test("a target=_blank https link goes to the system's handler and the page stays", async () => {
  const profile = makeProfile("links");
  const handedOver = installLinkHandler(profile);
  const session = await startApp(x, profile);
  try {
    const { driver } = session;
    await waitUntilRevealed(session);
    const page = await driver.getCurrentUrl();
    await driver.executeScript(`
      const link = document.createElement("a");
      link.id = "external";
      link.href = "https://example.org/prints?size=8x10";
      link.target = "_blank";
      link.textContent = "external";
      link.style.cssText = "position:fixed;left:100px;top:100px;font-size:40px;z-index:99999";
      document.body.appendChild(link);`);
    await driver.findElement({ id: "external" }).click();
    const lines = await handedOver();
    assert.equal(lines, "https://example.org/prints?size=8x10\n");
    assert.equal(await driver.getCurrentUrl(), page);
  } finally {
    await session.quit();
    profile.remove();
  }
});

// Whether a file of the web view's local storage under `root` holds `text`, in either of the
// encodings the engine stores text in.
function storedOnDisk(root, text) {
  const wanted = [Buffer.from(text), Buffer.from(text, "utf16le")];
  return readdirSync(root, { recursive: true })
    .filter((path) => /localstorage/i.test(path))
    .some((path) => {
      try {
        const bytes = readFileSync(join(root, path));
        return wanted.some((form) => bytes.includes(form));
      } catch {
        return false; // a folder, or a file that went away
      }
    });
}

test("local storage survives a restart", async () => {
  const profile = makeProfile("storage");
  try {
    const first = await startApp(x, profile);
    try {
      await waitUntilRevealed(first);
      await first.driver.executeScript(
        "localStorage.setItem('velmora_e2e', 'kept')",
      );
      await waitFor("the stored value on disk", () =>
        storedOnDisk(profile.root, "velmora_e2e"),
      );
    } finally {
      await first.quit();
    }
    const second = await startApp(x, profile);
    try {
      assert.equal(
        await second.driver.executeScript(
          "return localStorage.getItem('velmora_e2e')",
        ),
        "kept",
      );
    } finally {
      await second.quit();
    }
  } finally {
    profile.remove();
  }
});

// A real user's road, without the automation that answers file choosers itself: Add Photos, the
// native dialog cancelled after a while, then the page's own chooser, which opens only in
// answer to a gesture.
test("after the native dialog is cancelled the page's own file chooser opens", async () => {
  const profile = makeProfile("chooser");
  const app = spawn(APP, [], { env: appEnv(x, profile), stdio: "ignore" });
  const shown = () => visibleWindowCount(x);
  try {
    const main = await waitFor("the main window alone", async () => {
      const windows = await visibleWindows(x);
      return windows.length === 1 && isMain(windows[0]) && windows[0];
    });
    const alone = await shown();
    // The Add Photos button: the panel's first row, right of the side bar, below the title bar.
    await xdotool(x, ["mousemove", String(main.x + 150), String(main.y + 72)]);
    await xdotool(x, ["click", "1"]);
    await waitFor("the native dialog", async () => (await shown()) > alone);
    // Longer than any grace a page's click would have kept from the button press.
    await sleep(1500);
    await xdotool(x, ["key", "Escape"]);
    await waitFor("the page's file chooser", async () => {
      const count = await shown();
      return count > alone && count;
    });
    saveArtifact("page-file-chooser.png", await screenshot(x));
    await xdotool(x, ["key", "Escape"]);
    await waitFor(
      "the chooser to close",
      async () => (await shown()) === alone,
    );
  } finally {
    await endApp(app);
    profile.remove();
  }
});
