// The image engine in the real web view: the page's runtime and the worker's, both loaded from
// the embedded files.
import assert from "node:assert/strict";
import { existsSync, readdirSync } from "node:fs";
import { dirname, join } from "node:path";
import { after, before, test } from "node:test";
import {
  APP,
  makeProfile,
  startApp,
  startX,
  waitFor,
  waitUntilRevealed,
} from "./harness.mjs";

let x;
before(async () => {
  x = await startX();
});
after(() => x?.stop());

// The served path of the worker script in the front-end build that the binary embeds.
function workerScriptPath() {
  const assets = join(dirname(APP), "src", "config", "dist", "assets");
  if (!existsSync(assets)) return null;
  const name = readdirSync(assets).find((file) =>
    /^opencv-worker-.*\.js$/.test(file),
  );
  return name ? `/assets/${name}` : null;
}

test("the page loads its image runtime and works with it", async () => {
  const profile = makeProfile("imaging-page");
  const session = await startApp(x, profile);
  try {
    const { driver } = session;
    await waitUntilRevealed(session);
    const result = await waitFor("the page's image runtime", () =>
      driver
        .executeScript(
          `
        const cv = window.cv;
        if (typeof cv?.imread !== "function" || typeof cv?.Mat !== "function") return null;
        const rgba = new cv.Mat(3, 4, cv.CV_8UC4, new cv.Scalar(200, 100, 50, 255));
        const grey = new cv.Mat();
        cv.cvtColor(rgba, grey, cv.COLOR_RGBA2GRAY);
        const answer = [grey.cols, grey.rows, grey.channels(), grey.data[0]];
        rgba.delete();
        grey.delete();
        return answer;`,
        )
        .catch(() => null),
    );
    // 0.299 × 200 + 0.587 × 100 + 0.114 × 50 = 124.2
    assert.deepEqual(result, [4, 3, 1, 124]);
  } finally {
    await session.quit();
    profile.remove();
  }
});

test("the worker loads its runtime and answers an enhance request with an opaque PNG", async () => {
  const script = workerScriptPath();
  assert.ok(script, "the build embeds no image worker script");
  const profile = makeProfile("imaging-worker");
  const session = await startApp(x, profile);
  try {
    const { driver } = session;
    await waitUntilRevealed(session);
    await driver.manage().setTimeouts({ script: 30000 });
    const reply = await driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       const canvas = document.createElement("canvas");
       canvas.width = 8;
       canvas.height = 6;
       const context = canvas.getContext("2d");
       context.fillStyle = "rgba(200, 100, 50, 0.5)";
       context.fillRect(0, 0, 8, 6);
       context.clearRect(0, 0, 4, 6);
       const worker = new Worker(arguments[0]);
       worker.onerror = (event) => done({ error: String(event.message) });
       worker.onmessage = ({ data }) => {
         worker.terminate();
         if (data.type !== "success") return done({ error: data.error });
         const image = new Image();
         image.onerror = () => done({ error: "the reply does not decode" });
         image.onload = () => {
           const check = document.createElement("canvas");
           check.width = image.naturalWidth;
           check.height = image.naturalHeight;
           const pixels = check.getContext("2d");
           pixels.drawImage(image, 0, 0);
           const rgba = pixels.getImageData(0, 0, check.width, check.height).data;
           let opaque = true;
           for (let i = 3; i < rgba.length; i += 4) opaque &&= rgba[i] === 255;
           done({ prefix: data.data.slice(0, 22), id: data.id, size: [check.width, check.height], opaque });
         };
         image.src = data.data;
       };
       worker.postMessage({
         type: "enhance",
         data: {
           src: canvas.toDataURL("image/png"),
           options: { targetBrightness: 0.55, targetContrast: 0.25, targetSaturation: 0.6, sharpen: true, denoise: true },
         },
         id: "req_1_1",
       });`,
      script,
    );
    assert.deepEqual(reply, {
      prefix: "data:image/png;base64,",
      id: "req_1_1",
      size: [8, 6],
      opaque: true,
    });
  } finally {
    await session.quit();
    profile.remove();
  }
});

test("the worker answers print requests on transferred pixels, flattening transparency onto white", async () => {
  const script = workerScriptPath();
  assert.ok(script, "the build embeds no image worker script");
  const profile = makeProfile("imaging-print-worker");
  const session = await startApp(x, profile);
  try {
    const { driver } = session;
    await waitUntilRevealed(session);
    await driver.manage().setTimeouts({ script: 30000 });
    const replies = await driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       const pixels = () => {
         const bytes = new Uint8Array(8 * 6 * 4);
         for (let i = 0; i < 8 * 6; i++) {
           const opaque = i % 8 >= 4;
           bytes.set(opaque ? [200, 100, 50, 255] : [0, 0, 0, 0], i * 4);
         }
         return { pixels: bytes.buffer, width: 8, height: 6, channels: 4 };
       };
       const worker = new Worker(arguments[0]);
       const answers = {};
       worker.onerror = (event) => done({ error: String(event.message) });
       worker.onmessage = ({ data }) => {
         answers[data.id] = data;
         if (Object.keys(answers).length < 2) return;
         worker.terminate();
         const enhanced = answers.e;
         if (enhanced.type !== "success") return done({ error: enhanced.error });
         const image = new Image();
         image.onerror = () => done({ error: "the JPEG does not decode" });
         image.onload = () => {
           const check = document.createElement("canvas");
           check.width = image.naturalWidth;
           check.height = image.naturalHeight;
           const context = check.getContext("2d");
           context.drawImage(image, 0, 0);
           const rgba = context.getImageData(0, 0, 8, 6).data;
           const left = Array.from(rgba.slice(0, 3));
           done({
             analysis: [answers.a.type, typeof answers.a.data?.imageType],
             prefix: enhanced.data.dataUrl.slice(0, 23),
             size: [check.width, check.height],
             whiteWhereTransparent: left.every((v) => v > 240),
             settings: Object.keys(enhanced.data.appliedSettings),
           });
         };
         image.src = enhanced.data.dataUrl;
       };
       const analysis = pixels();
       worker.postMessage({ type: "analyzeForPrint", data: { image: analysis }, id: "a" }, [analysis.pixels]);
       const photo = pixels();
       const options = { autoMode: false, printOptimize: true, targetDPI: 300, sharpen: true, denoise: true, preserveSkinTones: true };
       worker.postMessage({ type: "enhanceForPrint", data: { image: photo, options }, id: "e" }, [photo.pixels]);`,
      script,
    );
    assert.deepEqual(replies, {
      analysis: ["success", "string"],
      prefix: "data:image/jpeg;base64,",
      size: [8, 6],
      whiteWhereTransparent: true,
      settings: [
        "brightness",
        "contrast",
        "saturation",
        "sharpening",
        "denoising",
      ],
    });
  } finally {
    await session.quit();
    profile.remove();
  }
});

// The print decodes its photo a band of rows at a time; in this web view that must give the
// pixels of one whole drawing, for a plain JPEG, one turned by its EXIF orientation, and a PNG
// with transparency.
test("a picture drawn a band of rows at a time reads back as one whole drawing", async () => {
  const profile = makeProfile("imaging-bands");
  const session = await startApp(x, profile);
  try {
    const { driver } = session;
    await waitUntilRevealed(session);
    await driver.manage().setTimeouts({ script: 30000 });
    const result = await driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      (async () => {
        const W = 997, H = 601;
        const canvas = document.createElement("canvas");
        canvas.width = W;
        canvas.height = H;
        const g = canvas.getContext("2d");
        for (let i = 0; i < 300; i++) {
          g.fillStyle = "hsla(" + ((i * 37) % 360) + ",70%,50%," + (i % 5) / 4 + ")";
          g.fillRect((i * 97) % W, (i * 53) % H, 61, 37);
        }
        const jpeg = atob(canvas.toDataURL("image/jpeg", 0.9).split(",")[1]);
        // An APP1 segment with the EXIF orientation 6 (turned a quarter clockwise), after SOI.
        const exif = [0xff, 0xe1, 0x00, 0x22, 0x45, 0x78, 0x69, 0x66, 0x00, 0x00, 0x4d, 0x4d,
          0x00, 0x2a, 0x00, 0x00, 0x00, 0x08, 0x00, 0x01, 0x01, 0x12, 0x00, 0x03, 0x00, 0x00,
          0x00, 0x01, 0x00, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00];
        const pictures = {
          plain: "data:image/jpeg;base64," + btoa(jpeg),
          turned: "data:image/jpeg;base64," +
            btoa(jpeg.slice(0, 2) + String.fromCharCode(...exif) + jpeg.slice(2)),
          transparent: canvas.toDataURL("image/png"),
        };
        const read = (image, rows) => {
          const w = image.naturalWidth, h = image.naturalHeight;
          const out = new Uint8ClampedArray(w * h * 4);
          const band = document.createElement("canvas");
          band.width = w;
          band.height = rows;
          const context = band.getContext("2d", { willReadFrequently: true });
          context.imageSmoothingEnabled = false;
          for (let top = 0; top < h; top += rows) {
            const n = Math.min(rows, h - top);
            context.clearRect(0, 0, w, rows);
            context.drawImage(image, 0, top, w, n, 0, 0, w, n);
            out.set(context.getImageData(0, 0, w, n).data, top * w * 4);
          }
          return out;
        };
        const answer = {};
        for (const [name, url] of Object.entries(pictures)) {
          const image = new Image();
          image.src = url;
          await image.decode();
          const full = document.createElement("canvas");
          full.width = image.naturalWidth;
          full.height = image.naturalHeight;
          const context = full.getContext("2d", { willReadFrequently: true });
          context.drawImage(image, 0, 0);
          const whole = context.getImageData(0, 0, full.width, full.height).data;
          answer[name] = [image.naturalWidth, image.naturalHeight,
            ...[7, 128].map((rows) => read(image, rows).every((v, i) => v === whole[i]))];
        }
        done(answer);
      })().catch((error) => done(String(error)));`);
    assert.deepEqual(result, {
      plain: [997, 601, true, true],
      turned: [601, 997, true, true],
      transparent: [997, 601, true, true],
    });
  } finally {
    await session.quit();
    profile.remove();
  }
});
