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
