// Start-up and bridge figures of the real application, under its own X server:
//   start -> main page's navigation, start -> first call from the page,
//   start -> the home page's first drawing, start -> the front end's ready report,
//   start -> main window revealed,
//   round trip of a small call, round trip of a 10 MiB read_file_as_base64.
import { randomBytes } from "node:crypto";
import { statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import {
  makeProfile,
  processStartedAt,
  startApp,
  startX,
  uptime,
  waitFor,
  waitUntilRevealed,
} from "../tests/e2e/harness.mjs";

const STARTS = 5;
const SMALL_CALLS = 2000;
const LARGE_CALLS = 10;

// Seconds since boot of a wall-clock instant in milliseconds.
const bootSeconds = (epochMs) => uptime() - (Date.now() - epochMs) / 1000;
const median = (values) =>
  [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const fmt = (values, unit = "ms") =>
  `median ${median(values).toFixed(1)} ${unit}, min ${Math.min(...values).toFixed(1)}, max ${Math.max(...values).toFixed(1)}`;

async function measureStart(x) {
  const profile = makeProfile("bench-start");
  const session = await startApp(x, profile);
  try {
    const pid = await waitFor("the application's process", () =>
      session.appPid(),
    );
    const startedAt = processStartedAt(pid);
    const probe = join(profile.env.XDG_DATA_HOME, "org.velmora.app", ".test");
    await waitUntilRevealed(session);
    const page = await session.driver.executeScript(
      `const report = performance.getEntriesByName("velmora:ready-report")[0];
       const home = performance.getEntriesByName("velmora:home-page")[0];
       return {
         navigation: performance.timeOrigin,
         home: home ? performance.timeOrigin + home.startTime : null,
         report: report ? performance.timeOrigin + report.startTime : null,
         revealed: performance.timeOrigin + performance.now(),
       };`,
    );
    if (page.report === null) throw new Error("the page made no ready report");
    if (page.home === null) throw new Error("the page drew no home page");
    const sinceStart = (epochMs) => (bootSeconds(epochMs) - startedAt) * 1000;
    return {
      navigation: sinceStart(page.navigation),
      firstCall: sinceStart(statSync(probe).mtimeMs),
      homePage: sinceStart(page.home),
      readyReport: sinceStart(page.report),
      revealedBy: sinceStart(page.revealed),
    };
  } finally {
    await session.quit();
    profile.remove();
  }
}

async function measureBridge(x) {
  const profile = makeProfile("bench-bridge");
  const file = join(profile.root, "photo.bin");
  writeFileSync(file, randomBytes(10 * 1024 * 1024));
  const session = await startApp(x, profile);
  try {
    await waitUntilRevealed(session);
    return await session.driver.executeAsyncScript(
      `const [file, small, large, done] = arguments;
       (async () => {
         const invoke = window.__velmora.invoke;
         let t = performance.now();
         for (let i = 0; i < small; i++) await invoke("get_platform_info");
         const mainThread = (performance.now() - t) / small;
         t = performance.now();
         for (let i = 0; i < small; i++) await invoke("get_file_metadata", { filePath: file });
         const task = (performance.now() - t) / small;
         const reads = [];
         for (let i = 0; i < large; i++) {
           t = performance.now();
           const text = await invoke("read_file_as_base64", { filePath: file });
           reads.push(performance.now() - t);
           if (text.length !== 13981016) throw new Error("wrong length " + text.length);
         }
         done({ mainThread, task, reads });
       })().catch((e) => done({ error: String(e) }));`,
      file,
      SMALL_CALLS,
      LARGE_CALLS,
    );
  } finally {
    await session.quit();
    profile.remove();
  }
}

const x = await startX();
try {
  const starts = [];
  for (let i = 0; i < STARTS; i++) {
    starts.push(await measureStart(x));
    console.error(`start ${i + 1}/${STARTS} measured`);
  }
  console.log(
    `start -> main page's navigation:   ${fmt(starts.map((s) => s.navigation))}`,
  );
  console.log(
    `start -> first call from the page: ${fmt(starts.map((s) => s.firstCall))}`,
  );
  console.log(
    `start -> home page drawn:          ${fmt(starts.map((s) => s.homePage))}`,
  );
  console.log(
    `start -> ready report (goal < 1500 ms): ${fmt(starts.map((s) => s.readyReport))}`,
  );
  console.log(
    `start -> main window revealed:     ${fmt(starts.map((s) => s.revealedBy))}`,
  );
  const bridge = await measureBridge(x);
  if (bridge.error) throw new Error(bridge.error);
  console.log(
    `round trip, main-thread command (get_platform_info): ${(bridge.mainThread * 1000).toFixed(0)} us`,
  );
  console.log(
    `round trip, task command (get_file_metadata):        ${(bridge.task * 1000).toFixed(0)} us`,
  );
  console.log(
    `round trip, 10 MiB read_file_as_base64:             ${fmt(bridge.reads)}`,
  );
} finally {
  x.stop();
}
