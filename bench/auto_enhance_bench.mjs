// Auto Enhance of a 12 MP photo in the editor of the real application: the time from the press
// until the enhanced photo is on the canvas and until the button offers Restore (its busy state
// lingers 800 ms after the work), the longest time the page thread went without running a
// queued timer meanwhile, and screenshots before, during and after (saved as artifacts).
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import {
  callFromPage,
  makeProfile,
  startApp,
  startX,
  waitFor,
  waitUntilRevealed,
  saveArtifact,
  sleep,
  screenshot,
} from "../tests/e2e/harness.mjs";
const RUNS = 7;
const TAG = "auto-enhance";
const DRAW_PHOTO = `
  const canvas = document.createElement("canvas");
  canvas.width = 4000; canvas.height = 3000;
  const g = canvas.getContext("2d");
  const grad = g.createLinearGradient(0, 0, 4000, 3000);
  grad.addColorStop(0, "#2a3550"); grad.addColorStop(1, "#7a6a40");
  g.fillStyle = grad; g.fillRect(0, 0, 4000, 3000);
  for (let i = 0; i < 400; i++) {
    g.fillStyle = "hsla(" + ((i * 37) % 360) + ",35%," + (20 + (i % 30)) + "%,0.6)";
    g.beginPath(); g.arc((i * 397) % 4000, (i * 253) % 3000, 120 + (i % 7) * 30, 0, 7); g.fill();
  }
  return canvas.toDataURL("image/jpeg", 0.9).split(",")[1];`;
const ENHANCE = `
  const done = arguments[arguments.length - 1];
  const gaps = []; let last = performance.now(); let probing = true;
  const probe = () => { const now = performance.now(); gaps.push(now - last); last = now; if (probing) setTimeout(probe, 0); };
  setTimeout(probe, 0);
  const canvases = [...document.querySelectorAll(".konvajs-content canvas")];
  const sample = () => { let s = 0; for (const canvas of canvases) { const d = canvas.getContext("2d").getImageData(canvas.width >> 1, canvas.height >> 1, 16, 16).data; for (let i = 0; i < d.length; i += 4) s += d[i] + 3 * d[i + 1] + 7 * d[i + 2]; } return s; };
  const initial = sample();
  const start = performance.now();
  let shown = null;
  document.querySelector("button[title='Intelligently enhance image for optimal print quality']").click();
  const check = () => {
    if (shown === null && sample() !== initial) shown = performance.now() - start;
    if (document.querySelector("button[title='Restore original image']")) { probing = false; done({ ms: performance.now() - start, shown, longest: Math.max(...gaps) }); }
    else requestAnimationFrame(check);
  };
  check();`;
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const folder = mkdtempSync(join(tmpdir(), "velmora-enhance-bench-"));
const x = await startX();
const profile = makeProfile("bench-auto-enhance");
try {
  const session = await startApp(x, profile);
  const { driver } = session;
  try {
    await waitUntilRevealed(session);
    await driver.manage().setTimeouts({ script: 120000 });
    const jpeg = await driver.executeScript(DRAW_PHOTO);
    const path = join(folder, "photo.jpg");
    writeFileSync(path, Buffer.from(jpeg, "base64"));
    const r = await callFromPage(driver, "import_photo_from_path", {
      filePath: path,
    });
    if (!r.ok) throw new Error("import " + r.value);
    await driver.navigate().refresh();
    await waitUntilRevealed(session);
    const press = (css) =>
      waitFor(css, () =>
        driver
          .findElement({ css })
          .then((e) => e.click().then(() => true))
          .catch(() => null),
      );
    await press('[role=listitem][aria-label="photo.jpg"] img');
    const ready =
      "button[title='Intelligently enhance image for optimal print quality']:not([disabled])";
    const waitReady = () =>
      waitFor("ready", () =>
        driver.findElements({ css: ready }).then((f) => f.length > 0),
      );
    await waitReady();
    await sleep(1500);
    saveArtifact(`${TAG}-0-before.png`, await screenshot(x));
    // During: press, then take a picture as soon as the page answers.
    await driver.executeScript(
      `setTimeout(() => document.querySelector("button[title='Intelligently enhance image for optimal print quality']").click(), 0)`,
    );
    await sleep(150);
    saveArtifact(`${TAG}-1-during.png`, await screenshot(x));
    await waitFor("restore", () =>
      driver
        .findElements({ css: "button[title='Restore original image']" })
        .then((f) => f.length > 0),
    );
    await sleep(1500);
    saveArtifact(`${TAG}-2-after.png`, await screenshot(x));
    await press("button[title='Restore original image']");
    const times = [];
    const stalls = [];
    const shownAt = [];
    for (let i = 0; i < RUNS; i++) {
      await waitReady();
      await sleep(1200);
      const res = await driver.executeAsyncScript(ENHANCE);
      times.push(res.ms);
      stalls.push(res.longest);
      shownAt.push(res.shown ?? NaN);
      await press("button[title='Restore original image']");
    }
    console.log(
      `Auto Enhance 12 MP -> Restore shown: median ${median(times).toFixed(0)} ms (${times.map((t) => t.toFixed(0)).join(", ")})`,
    );
    console.log(
      `Auto Enhance 12 MP -> enhanced photo on the canvas: median ${median(shownAt).toFixed(0)} ms (${shownAt.map((t) => t.toFixed(0)).join(", ")})`,
    );
    console.log(
      `longest page stall: median ${median(stalls).toFixed(0)} ms (${stalls.map((t) => t.toFixed(0)).join(", ")})`,
    );
  } finally {
    await session.quit();
  }
} finally {
  profile.remove();
  x.stop();
  rmSync(folder, { recursive: true, force: true });
}
