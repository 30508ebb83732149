// Drives the real application under its own X server through WebKitWebDriver.
import { execFile, spawn } from "node:child_process";
import { createRequire } from "node:module";
import {
  chmodSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  readdirSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";

const here = dirname(fileURLToPath(import.meta.url));
const require = createRequire(resolve(here, "../../frontend/package.json"));
const { Builder } = require("selenium-webdriver");
const run = promisify(execFile);

export const APP = process.env.VELMORA_APP;
export const ARTIFACTS =
  process.env.VELMORA_ARTIFACTS ?? join(tmpdir(), "velmora-artifacts");
export const WAIT_MS = 30000;

if (!APP) throw new Error("VELMORA_APP must name the application binary");

export const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// Polls `probe` until it answers a truthy value; fails after WAIT_MS.
export async function waitFor(what, probe, everyMs = 50) {
  const until = Date.now() + WAIT_MS;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > until) throw new Error(`timed out waiting for ${what}`);
    await sleep(everyMs);
  }
}

function freePort() {
  return new Promise((done, fail) => {
    const server = createServer();
    server.once("error", fail);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

// An X server of our own: -displayfd lets it pick a free display and tell us which.
export async function startX() {
  const dir = mkdtempSync(join(tmpdir(), "velmora-x-"));
  const server = spawn(
    "Xvfb",
    ["-displayfd", "3", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
    { stdio: ["ignore", "ignore", "ignore", "pipe"] },
  );
  let text = "";
  server.stdio[3].on("data", (chunk) => (text += chunk));
  const display = await waitFor("the X server's display", () =>
    text.includes("\n") ? `:${text.trim()}` : null,
  );
  return {
    display,
    stop() {
      server.kill();
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

// Private home, XDG folders and runtime folder, so that each profile is a fresh user.
export function makeProfile(name) {
  const root = mkdtempSync(join(tmpdir(), `velmora-${name}-`));
  const dirs = {
    HOME: join(root, "home"),
    XDG_CONFIG_HOME: join(root, "config"),
    XDG_DATA_HOME: join(root, "data"),
    XDG_CACHE_HOME: join(root, "cache"),
    XDG_RUNTIME_DIR: join(root, "runtime"),
  };
  for (const dir of Object.values(dirs))
    mkdirSync(dir, { recursive: true, mode: 0o700 });
  return {
    root,
    env: dirs,
    remove: () => rmSync(root, { recursive: true, force: true }),
  };
}

export function appEnv(x, profile) {
  return {
    ...process.env,
    ...profile.env,
    DISPLAY: x.display,
    NO_AT_BRIDGE: "1",
    ASAN_OPTIONS: "detect_leaks=0",
    MESA_SHADER_CACHE_DISABLE: "true",
    // A fresh user without a session bus. Without any address GLib autolaunches one on the
    // main thread (fork, exec attempts, wait) twice while the windows are created, which a
    // desktop session, where the address is always set, never does.
    DBUS_SESSION_BUS_ADDRESS: `unix:path=${join(profile.root, "no-session-bus")}`,
  };
}

const SESSION_MS = 60000;

function startDriver(x, profile, port) {
  const child = spawn(
    "WebKitWebDriver",
    [`--port=${port}`, "--host=127.0.0.1"],
    {
      env: appEnv(x, profile),
      stdio: ["ignore", "pipe", "pipe"],
    },
  );
  let log = "";
  child.stdout.on("data", (chunk) => (log += chunk));
  child.stderr.on("data", (chunk) => (log += chunk));
  return { process: child, log: () => log };
}

async function stopDriver(driverProcess) {
  driverProcess.kill();
  await new Promise((done) =>
    driverProcess.exitCode !== null ? done() : driverProcess.once("exit", done),
  );
}

// The session, or null when the driver has not opened one within SESSION_MS: a session request
// can stay unanswered for good when the launch goes wrong.
function openSession(port) {
  const opened = waitFor(
    "the WebDriver session",
    () =>
      new Builder()
        .usingServer(`http://127.0.0.1:${port}/`)
        .withCapabilities({
          browserName: "velmora",
          "webkitgtk:browserOptions": { binary: APP, args: ["--automation"] },
        })
        .build()
        .catch(() => null),
    200,
  );
  let timer;
  const late = new Promise((done) => {
    timer = setTimeout(() => done(null), SESSION_MS);
  });
  return Promise.race([opened, late]).finally(() => clearTimeout(timer));
}

// One WebDriver session: the driver starts the application with --automation. A launch that
// opens no session is reported with the driver's output and tried once more.
export async function startApp(x, profile) {
  for (let attempt = 1; ; attempt++) {
    const port = await freePort();
    const launched = startDriver(x, profile, port);
    const requestedAt = uptime();
    const driver = await openSession(port);
    if (driver) return session(driver, launched, requestedAt);
    console.log(
      `no WebDriver session within ${SESSION_MS} ms; driver output:\n${launched.log()}`,
    );
    await stopDriver(launched.process);
    if (attempt === 2) throw new Error("the WebDriver session did not open");
  }
}

function session(driver, { process: driverProcess, log }, requestedAt) {
  return {
    driver,
    requestedAt,
    log,
    appPid: () => childPid(driverProcess.pid),
    // Returns once the application and its web processes have ended: they write into the
    // profile until then.
    async quit() {
      const pid = childPid(driverProcess.pid);
      const tree = pid ? processTree(pid) : [];
      await driver.quit().catch(() => {});
      await waitFor("the application to end", () =>
        tree.every((each) => !existsSync(`/proc/${each}`)),
      ).catch(() => {});
      await stopDriver(driverProcess);
    },
  };
}

// Ends an application started by the test itself and returns once it and its web processes have
// ended: they write into the profile until then.
export async function endApp(child) {
  const tree = processTree(child.pid);
  const exited =
    child.exitCode !== null || child.signalCode !== null
      ? Promise.resolve()
      : new Promise((done) => child.once("exit", done));
  child.kill();
  await exited;
  await waitFor("the application's processes to end", () =>
    tree.every((each) => !existsSync(`/proc/${each}`)),
  );
}

// The process and every process under it, as they are now.
function processTree(root) {
  const tree = [root];
  for (let at = 0; at < tree.length; at += 1) {
    try {
      for (const task of readdirSync(`/proc/${tree[at]}/task`)) {
        const children = readFileSync(
          `/proc/${tree[at]}/task/${task}/children`,
          "utf8",
        ).trim();
        if (children) tree.push(...children.split(" ").map(Number));
      }
    } catch {
      // It ended meanwhile, and its children with it or soon after.
    }
  }
  return tree;
}

function childPid(parent) {
  for (const task of readdirSync(`/proc/${parent}/task`)) {
    const children = readFileSync(
      `/proc/${parent}/task/${task}/children`,
      "utf8",
    ).trim();
    if (children) return Number(children.split(" ")[0]);
  }
  return null;
}

// Seconds since boot, the clock of a process's start time in /proc.
export function uptime() {
  return Number(readFileSync("/proc/uptime", "utf8").split(" ")[0]);
}

export function processStartedAt(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
  const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
  return Number(fields[19]) / 100;
}

// The ids of the visible windows whose name matches. xdotool exits 1 with nothing on stderr
// when no window matches; any other failure (a window destroyed while it walks the tree ends it
// with an X error) is asked again rather than read as "no windows".
async function searchWindows(x, name) {
  let failure;
  for (let attempt = 0; attempt < 5; attempt += 1) {
    if (attempt > 0) await sleep(200);
    try {
      const { stdout } = await xdotool(x, [
        "search",
        "--onlyvisible",
        "--name",
        name,
      ]);
      return stdout.split("\n").filter(Boolean);
    } catch (error) {
      if (error.code === 1 && !error.stdout && !error.stderr) return [];
      failure = error;
    }
  }
  throw failure;
}

// The application's visible toplevels: [{id, width, height}].
// A screenshot of the application's largest visible window as base64 PNG, as WebDriver's would
// be. It comes from the X server: the web view paints without composited layers, and
// WebKitWebDriver's own screenshot then never answers.
export async function screenshot(x) {
  const [largest] = (await visibleWindows(x)).sort(
    (a, b) => b.width * b.height - a.width * a.height,
  );
  const { stdout } = await run(
    "import",
    ["-window", largest ? largest.id : "root", "png:-"],
    {
      env: { ...process.env, DISPLAY: x.display },
      encoding: "buffer",
      maxBuffer: 1 << 28,
    },
  );
  return stdout.toString("base64");
}

export async function visibleWindows(x, name = "^Velmora$") {
  const windows = [];
  for (const id of await searchWindows(x, name)) {
    const geometry = await xdotool(x, ["getwindowgeometry", id]).catch(
      () => null,
    );
    const size = geometry?.stdout.match(/Geometry: (\d+)x(\d+)/);
    const at = geometry?.stdout.match(/Position: (-?\d+),(-?\d+)/);
    if (size)
      windows.push({
        id,
        width: Number(size[1]),
        height: Number(size[2]),
        x: Number(at?.[1]),
        y: Number(at?.[2]),
      });
  }
  return windows;
}

export async function xdotool(x, args) {
  return run("xdotool", args, { env: { ...process.env, DISPLAY: x.display } });
}

// Every visible window on the display, the application's or not.
export async function visibleWindowCount(x) {
  return (await searchWindows(x, ".*")).length;
}

// Runs `body(session)` in a session of the application started with `env` added to its
// environment, revealed; the application's log is shown when the body fails.
export async function withApp(x, profile, body, env = {}) {
  const saved = { ...process.env };
  Object.assign(process.env, env);
  const session = await startApp(x, profile).finally(() => {
    for (const key of Object.keys(env)) delete process.env[key];
    Object.assign(process.env, saved);
  });
  try {
    await waitUntilRevealed(session);
    await body(session);
  } catch (error) {
    console.log(`application log:\n${session.log().slice(-6000)}`);
    throw error;
  } finally {
    await session.quit();
  }
}

// Runs `check(driver)` in the application with a fresh profile of its own once its main window
// is shown; its page scripts may take `scriptMs`.
export async function inRevealedApp(x, name, check, scriptMs = 30000) {
  const profile = makeProfile(name);
  try {
    await withApp(x, profile, async ({ driver }) => {
      await driver.manage().setTimeouts({ script: scriptMs });
      await check(driver);
    });
  } finally {
    profile.remove();
  }
}

// Chooses, in the Print panel, the entry beginning with `entry` of the list whose control shows
// `shown`, as a pointer does: the control is clicked open and the entry pressed.
export async function choosePrintPanelEntry(driver, shown, entry) {
  await waitFor(`the list showing ${shown}`, () =>
    driver.executeScript(
      `const control = [...document.querySelectorAll('[data-panel=print] button[aria-haspopup="listbox"]')]
         .find((button) => button.textContent.includes(arguments[0]));
       control?.click();
       return !!control;`,
      shown,
    ),
  );
  await waitFor(`the entry ${entry}`, () =>
    driver.executeScript(
      `const option = [...document.querySelectorAll("[role=listbox] [role=option]")]
         .find((item) => item.textContent.startsWith(arguments[0]));
       option?.dispatchEvent(new MouseEvent("mousedown", { bubbles: true }));
       return !!option;`,
      entry,
    ),
  );
}

// Waits until the page has put its last change on screen: no animation or transition runs, and
// two frames have been drawn since.
export const painted = (driver) =>
  waitFor("the page to paint", () =>
    driver
      .executeAsyncScript(
        `const done = arguments[arguments.length - 1];
         if (document.getAnimations().some((a) => a.playState === "running")) done(false);
         else requestAnimationFrame(() => requestAnimationFrame(() => done(true)));`,
      )
      .catch(() => false),
  );

// The window's picture as the X server holds it.
async function windowPicture(x, id) {
  const { stdout } = await run("import", ["-window", id, "rgb:-"], {
    env: { ...process.env, DISPLAY: x.display },
    encoding: "buffer",
    maxBuffer: 1 << 28,
  });
  return stdout;
}

// Waits until the window's picture has held still over three looks and, when `from` is given,
// differs from it: the window has drawn what it was asked to do. Its picture.
export async function windowSettled(x, id, from = null) {
  const looks = [];
  return waitFor(
    "the window's picture to settle",
    async () => {
      looks.unshift(await windowPicture(x, id));
      looks.length = Math.min(looks.length, 3);
      const still =
        looks.length === 3 && looks.every((look) => look.equals(looks[0]));
      return still && !(from && looks[0].equals(from)) ? looks[0] : null;
    },
    100,
  );
}

// Clicks the element once it is there and takes the click.
export const click = (driver, css) =>
  waitFor(css, () =>
    driver
      .findElement({ css })
      .then((element) => element.click().then(() => true))
      .catch(() => null),
  );

export async function waitUntilRevealed(session) {
  await waitFor(
    "the main window to be shown",
    async () =>
      // A script can fail while the page is busy starting up (compiling its image runtime).
      (await session.driver
        .executeScript("return document.visibilityState")
        .catch(() => null)) === "visible",
  );
}

// A bridge call from the page: {ok, value} or {ok: false, type, value}.
export function callFromPage(driver, command, args) {
  return driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     window.__velmora.invoke(arguments[0], arguments[1]).then(
       (value) => done({ ok: true, value }),
       (value) => done({ ok: false, type: typeof value, value }));`,
    command,
    args,
  );
}

export function saveArtifact(name, base64Png) {
  mkdirSync(ARTIFACTS, { recursive: true });
  const path = join(ARTIFACTS, name);
  writeFileSync(path, Buffer.from(base64Png, "base64"));
  return path;
}

// Makes a script the profile's default handler for https links. The returned function waits for
// what the application handed to it: the URLs, one a line.
export function installLinkHandler(profile) {
  const opened = join(profile.root, "opened.txt");
  const handler = join(profile.root, "open-link.sh");
  writeFileSync(handler, `#!/bin/sh\nprintf '%s\\n' "$@" >> '${opened}'\n`);
  chmodSync(handler, 0o755);
  const applications = join(profile.env.XDG_DATA_HOME, "applications");
  mkdirSync(applications, { recursive: true });
  writeFileSync(
    join(applications, "velmora-test-browser.desktop"),
    `[Desktop Entry]\nType=Application\nName=Test browser\nExec=${handler} %u\nMimeType=x-scheme-handler/https;\n`,
  );
  writeFileSync(
    join(profile.env.XDG_CONFIG_HOME, "mimeapps.list"),
    "[Default Applications]\nx-scheme-handler/https=velmora-test-browser.desktop\n",
  );
  return () =>
    waitFor("the system's handler", () =>
      existsSync(opened) ? readFileSync(opened, "utf8") : null,
    );
}

// The variables of a private CUPS scheduler, as its start script writes them: KEY='value' lines.
export function readCupsEnv(file) {
  return Object.fromEntries(
    readFileSync(file, "utf8")
      .split("\n")
      .filter((line) => line.includes("="))
      .map((line) => {
        const at = line.indexOf("=");
        return [
          line.slice(0, at),
          line.slice(at + 1).replace(/^'(.*)'$/, "$1"),
        ];
      }),
  );
}
