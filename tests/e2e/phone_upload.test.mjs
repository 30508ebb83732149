// The phone's road through the real application: the Library panel's phone button starts the
// upload server, its QR code leads a phone browser (headless Chromium) to the upload page, and the
// photo sent there joins the library; a text named like a photo is refused on the phone and never
// reaches the library.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { createRequire } from "node:module";
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, test } from "node:test";
import {
  callFromPage,
  click,
  makeProfile,
  saveArtifact,
  startX,
  waitFor,
  withApp,
  screenshot,
} from "./harness.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const { chromium } = createRequire(
  resolve(here, "../upload_page/package.json"),
)("playwright-core");
const BROWSER = process.env.VELMORA_CHROMIUM ?? "/usr/bin/chromium";

// A 640 × 480 JPEG drawn by the application's page.
const DRAW_PHOTO = `
  const canvas = document.createElement("canvas");
  canvas.width = 640;
  canvas.height = 480;
  const context = canvas.getContext("2d");
  context.fillStyle = "#3a7";
  context.fillRect(0, 0, 640, 480);
  context.fillStyle = "#fc3";
  context.fillRect(200, 120, 240, 240);
  return canvas.toDataURL("image/jpeg", 0.9).split(",")[1];`;

let x;
before(async () => {
  x = await startX();
});
after(() => x?.stop());

async function libraryPhotos(driver) {
  const listed = await callFromPage(driver, "get_all_photos", {});
  assert.equal(listed.ok, true, JSON.stringify(listed));
  return listed.value.photos;
}

test("a photo sent from the phone page at the QR code's address joins the library", async () => {
  const profile = makeProfile("phone-upload");
  const browser = await chromium.launch({
    executablePath: BROWSER,
    headless: true,
    args: ["--no-sandbox"],
  });
  try {
    await withApp(x, profile, async ({ driver }) => {
      const photo = Buffer.from(
        await driver.executeScript(DRAW_PHOTO),
        "base64",
      );
      await click(driver, "button[title='Upload from phone']");
      const qrCode = await waitFor("the QR code", () =>
        driver.executeScript(
          "return document.querySelector(\"img[alt='QR Code']\")?.src",
        ),
      );
      const qrFile = saveArtifact("phone-upload-qr.png", qrCode.split(",")[1]);
      const address = execFileSync("zbarimg", ["--quiet", "--raw", qrFile])
        .toString()
        .trim();
      assert.match(address, /^http:\/\/[^/]+:9181\/\?token=[0-9a-f]{32}$/);

      const phone = await browser.newContext({
        viewport: { width: 390, height: 844 },
        isMobile: true,
        hasTouch: true,
      });
      phone.setDefaultTimeout(120000);
      const page = await phone.newPage();
      await page.goto(address);
      await page.setInputFiles("#fileInput", [
        { name: "garden.jpg", mimeType: "image/jpeg", buffer: photo },
        {
          name: "notes.jpg",
          mimeType: "image/jpeg",
          buffer: Buffer.from("a shopping list, not a picture"),
        },
      ]);
      await page.click("#uploadBtn");
      await page.waitForFunction(
        () =>
          !document.getElementById("uploadBtn").textContent.includes("Cancel"),
        null,
        { timeout: 60000 },
      );
      assert.deepEqual(
        await page.$$eval("#fileList .file-status", (nodes) =>
          nodes.map((node) => node.textContent),
        ),
        ["Uploaded ✓", "Invalid File ✗"],
      );
      saveArtifact(
        "phone-upload-page.png",
        (await page.screenshot()).toString("base64"),
      );
      await phone.close();

      // The library keeps the name the phone sent.
      const [stored] = await waitFor("the photo in the library", async () => {
        const photos = await libraryPhotos(driver);
        return photos.length > 0 && photos;
      });
      assert.equal(stored.original_name, "garden.jpg");
      assert.deepEqual(
        [stored.width, stored.height, stored.file_size],
        [640, 480, photo.length],
      );
      await click(
        driver,
        `[role=listitem][aria-label="${stored.original_name}"] img`,
      );
      saveArtifact("phone-upload-library.png", await screenshot(x));
      assert.equal(
        (await libraryPhotos(driver)).length,
        1,
        "the text never reached the library",
      );
      await click(driver, "button[title='Stop mobile upload']");
    });
  } finally {
    await browser.close();
    profile.remove();
  }
});
