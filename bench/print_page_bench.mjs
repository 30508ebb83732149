// A print of a 12-megapixel photo in the real application, to the printer of a private CUPS
// scheduler (an IPP Everywhere printer of 600 dpi, so the page is Letter at 600 dpi): the time
// from pressing Print to the success notice, and the longest time the page thread went without
// running a queued timer meanwhile (how long the page could not answer).
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import {
  callFromPage,
  makeProfile,
  readCupsEnv,
  startApp,
  startX,
  waitFor,
  waitUntilRevealed,
} from "../tests/e2e/harness.mjs";

const PRINTS = 3;
const CUPS_SCRIPT = new URL(
  "../tests/printing/cups_test_server.sh",
  import.meta.url,
).pathname;

const median = (values) =>
  [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const fmt = (values) =>
  `median ${median(values).toFixed(0)} ms, min ${Math.min(...values).toFixed(0)}, max ${Math.max(...values).toFixed(0)}`;

// A 4000 × 3000 JPEG with some structure, drawn by the page.
const DRAW_PHOTO = `
  const canvas = document.createElement("canvas");
  canvas.width = 4000;
  canvas.height = 3000;
  const g = canvas.getContext("2d");
  for (let i = 0; i < 400; i++) {
    g.fillStyle = "hsl(" + ((i * 37) % 360) + ",60%," + (30 + (i % 40)) + "%)";
    g.fillRect((i * 397) % 4000, (i * 253) % 3000, 600, 450);
  }
  return canvas.toDataURL("image/jpeg", 0.9).split(",")[1];`;

// Presses Print and resolves with the time to the notice and the longest gap between turns of
// a timer probe.
const PRINT_ONCE = `
  const done = arguments[arguments.length - 1];
  const gaps = [];
  let last = performance.now();
  let probing = true;
  const probe = () => {
    const now = performance.now();
    gaps.push(now - last);
    last = now;
    if (probing) setTimeout(probe, 0);
  };
  setTimeout(probe, 0);
  const start = performance.now();
  document.querySelector("button[title='Print the selected photo']").click();
  const check = () => {
    const text = document.body.textContent;
    if (text.includes("Print Success") || text.includes("Print Failed")) {
      probing = false;
      const ok = text.includes("Print Success");
      done({ ok, ms: performance.now() - start, longest: Math.max(...gaps) });
    } else requestAnimationFrame(check);
  };
  check();`;

async function main() {
  const folder = mkdtempSync(join(tmpdir(), "velmora-print-bench-"));
  const envFile = join(folder, "cups.env");
  execFileSync(CUPS_SCRIPT, ["start", envFile], { stdio: "inherit" });
  const x = await startX();
  const profile = makeProfile("bench-print");
  try {
    const cups = readCupsEnv(envFile);
    process.env.CUPS_SERVER = cups.CUPS_SERVER;
    const session = await startApp(x, profile);
    const { driver } = session;
    try {
      await waitUntilRevealed(session);
      await driver.manage().setTimeouts({ script: 120000 });
      const photo = join(folder, "photo.jpg");
      writeFileSync(
        photo,
        Buffer.from(await driver.executeScript(DRAW_PHOTO), "base64"),
      );
      const imported = await callFromPage(driver, "import_photo_from_path", {
        filePath: photo,
      });
      if (!imported.ok) throw new Error(`import failed: ${imported.value}`);
      await driver.navigate().refresh();
      await waitUntilRevealed(session);
      const press = (css) =>
        waitFor(css, () =>
          driver
            .findElement({ css })
            .then((e) => e.click().then(() => true))
            .catch(() => null),
        );
      await press("[role=listitem] img");
      await press("button[title=Print]");
      const times = [];
      const stretches = [];
      const ready = () =>
        waitFor("the page ready to print again", () =>
          driver.executeScript(
            "const b = document.querySelector(\"button[title='Print the selected photo']\"); return b && !b.disabled && !document.body.textContent.includes('Print Success')",
          ),
        );
      for (let i = 0; i < PRINTS; i++) {
        await ready();
        const result = await driver.executeAsyncScript(PRINT_ONCE);
        if (!result.ok) throw new Error("the print failed");
        times.push(result.ms);
        stretches.push(result.longest);
        console.log(`print ${i + 1}/${PRINTS} measured`);
      }
      console.log(
        `12 MP photo, Letter at 600 dpi: Print -> success notice: ${fmt(times)}`,
      );
      console.log(
        `longest page-thread stretch during the print:        ${fmt(stretches)}`,
      );
    } finally {
      await session.quit();
    }
  } finally {
    profile.remove();
    x.stop();
    execFileSync(CUPS_SCRIPT, ["stop", envFile], { stdio: "inherit" });
    rmSync(folder, { recursive: true, force: true });
  }
}

await main();
