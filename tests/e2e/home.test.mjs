// The assembled page in the real application: a choice that outlives a restart, and a photo
// dropped on the window that joins the library, shows in its frame and goes to the printer of a
// private CUPS scheduler.
import assert from "node:assert/strict";
import { mkdtempSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";
import {
  appEnv,
  callFromPage,
  click,
  makeProfile,
  readCupsEnv,
  saveArtifact,
  startX,
  visibleWindows,
  waitFor,
  withApp,
  screenshot,
} from "./harness.mjs";
import { release, startDragSource } from "./drag_source.mjs";
import { hoverOver, recordDrops, waitForEvent } from "./page_drops.mjs";

const LARGE_FRAME = "Large frame (279.4×355.6mm)";

let x;
before(async () => {
  x = await startX();
});
after(() => x?.stop());

// The private scheduler that the tests' CUPS fixture started.
function cupsTestEnv() {
  const file = process.env.VELMORA_CUPS_ENV;
  assert.ok(
    file,
    "VELMORA_CUPS_ENV must name the private scheduler's variables",
  );
  return readCupsEnv(file);
}

const attribute = (driver, css, name) =>
  driver
    .findElement({ css })
    .then((element) => element.getAttribute(name))
    .catch(() => null);

test("a frame size chosen in the Preview panel is chosen again after a restart", async () => {
  const profile = makeProfile("home-choice");
  try {
    await withApp(x, profile, async ({ driver }) => {
      await click(driver, "button[title=Preview]");
      await click(driver, `button[title="${LARGE_FRAME}"]`);
      await waitFor("the stored frame size", () =>
        driver.executeScript(
          "return JSON.parse(localStorage.getItem('lumbrix_frame_size'))?.name === '11×14\"'",
        ),
      );
    });
    await withApp(x, profile, async ({ driver }) => {
      await click(driver, "button[title=Preview]");
      const pressed = await waitFor("the restored choice", () =>
        attribute(driver, `button[title="${LARGE_FRAME}"]`, "aria-pressed"),
      );
      assert.equal(pressed, "true");
      const settings = await driver.executeScript(
        "return JSON.parse(localStorage.getItem('lumbrix_settings'))",
      );
      assert.equal(settings.paper_width_mm, 215.9);
      assert.equal(settings.print_brightness_compensation, 15);
    });
  } finally {
    profile.remove();
  }
});

// A 900 × 600 JPEG drawn by the page itself: a gradient, so that the frame shows a real picture.
const DRAW_JPEG = `
  const canvas = document.createElement("canvas");
  canvas.width = 900;
  canvas.height = 600;
  const context = canvas.getContext("2d");
  const gradient = context.createLinearGradient(0, 0, 900, 600);
  gradient.addColorStop(0, "#2a6fdb");
  gradient.addColorStop(1, "#f2b134");
  context.fillStyle = gradient;
  context.fillRect(0, 0, 900, 600);
  return canvas.toDataURL("image/jpeg", 0.9).split(",")[1];`;

// True once a layer of the canvas shows the photo at its centre: opaque and neither white nor
// the mat's colour. The layer fades in after the image has loaded.
const PHOTO_SHOWN = `
  return [...document.querySelectorAll("canvas")].some((canvas) => {
    const [r, g, b, a] = canvas.getContext("2d")
      .getImageData(canvas.width >> 1, canvas.height >> 1, 1, 1).data;
    return a === 255 && Math.abs(r - g) + Math.abs(g - b) < 40 && r > 100 && r < 200;
  });`;

test("a photo dropped on the window joins the library, shows in its frame and is printed", async () => {
  const cups = cupsTestEnv();
  const profile = makeProfile("home-photo");
  const folder = mkdtempSync(join(tmpdir(), "velmora-home-"));
  try {
    await withApp(
      x,
      profile,
      async ({ driver }) => {
        await waitFor(
          "the splash to close",
          async () => (await visibleWindows(x)).length === 1,
        );
        const photo = join(folder, "garden.jpg");
        writeFileSync(
          photo,
          Buffer.from(await driver.executeScript(DRAW_JPEG), "base64"),
        );
        await recordDrops(driver);
        const [win] = await visibleWindows(x);
        const source = await startDragSource(x, appEnv(x, profile), [photo]);
        try {
          await hoverOver(x, driver, source, [win.x + 700, win.y + 400]);
          await release(x);
          await waitForEvent(driver, "drag-drop");
        } finally {
          await release(x).catch(() => {});
          await source.stop();
        }

        // The tile of the finished import shows the stored thumbnail; the import's placeholder
        // tile of the same name shows none.
        await click(driver, '[role=listitem][aria-label="garden.jpg"] img');
        const listed = await callFromPage(driver, "get_all_photos", {});
        assert.equal(listed.ok, true, JSON.stringify(listed));
        const names = listed.value.photos.map((p) => p.original_name);
        assert.deepEqual(names, ["garden.jpg"]);
        await waitFor("the photo in its frame", () =>
          driver.executeScript(PHOTO_SHOWN),
        );
        saveArtifact("home-photo-in-frame.png", await screenshot(x));
        await click(driver, "button[title=Print]");
        await waitFor("the photo on the page", () =>
          driver.executeScript(PHOTO_SHOWN),
        );
        saveArtifact("home-print-preview.png", await screenshot(x));

        const jobsBefore = readdirSync(cups.CUPS_TEST_JOBS).length;
        await click(driver, "button[title='Print the selected photo']");
        await waitFor("the print's outcome", () =>
          driver.executeScript(
            "return ['Print Success', 'Print Failed'].find((t) => document.body.textContent.includes(t))",
          ),
        ).then((outcome) => assert.equal(outcome, "Print Success"));
        await waitFor(
          "the job at the printer",
          () => readdirSync(cups.CUPS_TEST_JOBS).length > jobsBefore,
        );
        const recorded = await callFromPage(driver, "get_all_photos", {});
        assert.equal(recorded.value.photos[0].print_count, 1);
      },
      { CUPS_SERVER: cups.CUPS_SERVER },
    );
  } finally {
    rmSync(folder, { recursive: true, force: true });
    profile.remove();
  }
});
