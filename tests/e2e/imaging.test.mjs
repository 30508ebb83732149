// The image engine in the real web view: the page's runtime and the worker's, both loaded from
// the embedded files.
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { inRevealedApp, startX, waitFor } from "./harness.mjs";
import { tiffRgb } from "./tiff_file.mjs";
import { requireWorkerScript } from "./worker_script.mjs";

let x;
before(async () => {
  x = await startX();
});
after(() => x?.stop());

test("the page loads its image runtime and works with it", async () => {
  await inRevealedApp(x, "imaging-page", async (driver) => {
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
  });
});

test("the worker loads its runtime and answers an enhance request with an opaque PNG", async () => {
  const script = requireWorkerScript();
  await inRevealedApp(x, "imaging-worker", async (driver) => {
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
  });
});

test("the worker answers print requests on transferred pixels, flattening transparency onto white", async () => {
  const script = requireWorkerScript();
  await inRevealedApp(x, "imaging-print-worker", async (driver) => {
    const replies = await driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       const pixels = () => {
         const bytes = new Uint8Array(8 * 6 * 4);
         for (let i = 0; i < 8 * 6; i++) {
           const opaque = i % 8 >= 4;
           bytes.set(opaque ? [200, 100, 50, 255] : [0, 0, 0, 0], i * 4);
         }
         return { pieces: [bytes.buffer], width: 8, height: 6, channels: 4 };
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
       worker.postMessage({ type: "analyzeForPrint", data: { image: analysis }, id: "a" }, analysis.pieces);
       const photo = pixels();
       const options = { autoMode: false, printOptimize: true, targetDPI: 300, sharpen: true, denoise: true, preserveSkinTones: true };
       worker.postMessage({ type: "enhanceForPrint", data: { image: photo, options }, id: "e" }, photo.pieces);`,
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
  });
});

// The print's page is made in the worker on offscreen canvases; it must be the JPEG that the
// page thread makes with the same drawing on its own canvases, byte for byte: a cut photo on a
// half pixel of a white sheet, with red marks, also on half pixels, around a frame.
test("the worker's printed page is the page thread's, byte for byte", async () => {
  const script = requireWorkerScript();
  await inRevealedApp(x, "imaging-page-worker", async (driver) => {
    const result = await driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       const [W, H, FIT_H, CUT_TOP] = [31, 25, 21, 1];
       const page = { width: 64, height: 48 };
       const marks = { width: 41, height: 31 };
       const photo = new Uint8ClampedArray(W * H * 4);
       for (let i = 0; i < W * H; i++) {
         const [x, y] = [i % W, Math.floor(i / W)];
         photo.set([(x * 37) % 256, (y * 53) % 256, (x * y * 7) % 256, 255], i * 4);
       }
       const drawn = document.createElement("canvas");
       drawn.width = page.width;
       drawn.height = page.height;
       const options = { willReadFrequently: true };
       const g = drawn.getContext("2d", options);
       g.fillStyle = "#ffffff";
       g.fillRect(0, 0, page.width, page.height);
       const scratch = document.createElement("canvas");
       scratch.width = W;
       scratch.height = FIT_H;
       const cut = photo.slice(CUT_TOP * W * 4, (CUT_TOP + FIT_H) * W * 4);
       scratch.getContext("2d", options).putImageData(new ImageData(cut, W, FIT_H), 0, 0);
       g.drawImage(scratch, (page.width - W) / 2, (page.height - FIT_H) / 2);
       const left = (page.width - marks.width) / 2, top = (page.height - marks.height) / 2;
       const right = left + marks.width, bottom = top + marks.height;
       g.fillStyle = "#ff0000";
       for (const bar of [
         [left - 4, top - 4, 4, 19], [left, top - 4, 15, 4],
         [right, top - 4, 4, 19], [right - 15, top - 4, 15, 4],
         [left - 4, bottom - 15, 4, 19], [left, bottom, 15, 4],
         [right, bottom - 15, 4, 19], [right - 15, bottom, 15, 4],
       ]) g.fillRect(...bar);
       const expected = drawn.toDataURL("image/jpeg", 0.95);
       const worker = new Worker(arguments[0]);
       worker.onerror = (event) => done({ error: String(event.message) });
       worker.onmessage = ({ data }) => {
         worker.terminate();
         if (data.type !== "success") return done({ error: data.error });
         done({ prefix: data.data.slice(0, 23), same: data.data === expected });
       };
       // In two pieces that cut through a row, as a large photo crosses.
       const pieces = [photo.buffer.slice(0, 1001), photo.buffer.slice(1001)];
       const image = { pieces, width: W, height: H, channels: 4 };
       // The photo is as wide as its target and taller: the fit only cuts it, one row above
       // the middle because the canvas moved it down by one.
       const order = {
         crops: [],
         fit: { width: W, height: FIT_H, offsetX: 0, offsetY: 1 },
         layout: { page, marks },
       };
       worker.postMessage({ type: "composePrintPage", data: { image, order }, id: "p" }, pieces);`,
      script,
    );
    assert.deepEqual(result, { prefix: "data:image/jpeg;base64,", same: true });
  });
});

// Page script declaring \`pictures\`: data URLs of one W × H picture of translucent blocks of
// bw × bh pixels, as a plain JPEG, the same JPEG turned by its EXIF orientation and as a PNG with
// its transparency.
const pictureFiles = (W, H, bw, bh) => `
  const pictures = (() => {
    const W = ${W}, H = ${H};
    const canvas = document.createElement("canvas");
    canvas.width = W;
    canvas.height = H;
    const g = canvas.getContext("2d");
    for (let i = 0; i < 300; i++) {
      g.fillStyle = "hsla(" + ((i * 37) % 360) + ",70%,50%," + (i % 5) / 4 + ")";
      g.fillRect((i * 97) % W, (i * 53) % H, ${bw}, ${bh});
    }
    const jpeg = atob(canvas.toDataURL("image/jpeg", 0.9).split(",")[1]);
    // An APP1 segment with the EXIF orientation 6 (turned a quarter clockwise), after SOI.
    const exif = [0xff, 0xe1, 0x00, 0x22, 0x45, 0x78, 0x69, 0x66, 0x00, 0x00, 0x4d, 0x4d,
      0x00, 0x2a, 0x00, 0x00, 0x00, 0x08, 0x00, 0x01, 0x01, 0x12, 0x00, 0x03, 0x00, 0x00,
      0x00, 0x01, 0x00, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00];
    return {
      plain: "data:image/jpeg;base64," + btoa(jpeg),
      turned: "data:image/jpeg;base64," +
        btoa(jpeg.slice(0, 2) + String.fromCharCode(...exif) + jpeg.slice(2)),
      transparent: canvas.toDataURL("image/png"),
    };
  })();`;

// Page script declaring \`workerPageOf(source, order)\`, the page a fresh print worker (from
// \`workerScript\`) makes of the photo's file, and \`workerPage(source, width, height)\`, the
// photo alone at that size.
const WORKER_PAGE = `
  const workerPageOf = (source, order) => new Promise((resolve, reject) => {
    const worker = new Worker(workerScript);
    worker.onerror = (event) => reject(new Error(String(event.message)));
    worker.onmessage = ({ data }) => {
      worker.terminate();
      if (data.type === "success") resolve(data.data);
      else reject(new Error(data.error));
    };
    worker.postMessage({ type: "composePrintPage", data: { source, order }, id: "d" });
  });
  const workerPage = (source, width, height) =>
    workerPageOf(source, {
      crops: [],
      fit: { width, height, offsetX: 0, offsetY: 0 },
      layout: { page: { width, height }, marks: null },
    });`;

// The print's worker decodes the photo's file itself; the photo must come out as the page draws
// it: upright by its EXIF orientation, and transparency on the white sheet. Each page is the
// photo alone at its own size, and is compared with the page thread's drawing of the same file.
test("the worker decodes a photo's file upright, as the page draws it", async () => {
  const script = requireWorkerScript();
  await inRevealedApp(x, "imaging-worker-decode", async (driver) => {
    const result = await driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
      const workerScript = arguments[0];
      (async () => {
        ${pictureFiles(301, 203, 41, 27)}
        const loaded = async (url) => {
          const image = new Image();
          image.src = url;
          await image.decode();
          return image;
        };
        const pixelsOf = (image) => {
          const c = document.createElement("canvas");
          c.width = image.naturalWidth;
          c.height = image.naturalHeight;
          const context = c.getContext("2d", { willReadFrequently: true });
          context.fillStyle = "#ffffff";
          context.fillRect(0, 0, c.width, c.height);
          context.drawImage(image, 0, 0);
          return context.getImageData(0, 0, c.width, c.height).data;
        };
        ${WORKER_PAGE}
        const answer = {};
        for (const [name, url] of Object.entries(pictures)) {
          const original = await loaded(url);
          const [w, h] = [original.naturalWidth, original.naturalHeight];
          const printed = await loaded(await workerPage(url, w, h));
          const expected = pixelsOf(original);
          const got = pixelsOf(printed);
          let total = 0;
          for (let i = 0; i < expected.length; i++) total += Math.abs(expected[i] - got[i]);
          answer[name] = [printed.naturalWidth, printed.naturalHeight, total / expected.length < 5];
        }
        done(answer);
      })().catch((error) => done(String(error)));`,
      script,
    );
    // The page is a JPEG of quality 0.95: its levels stay within a few of the drawing's on
    // average (a photo turned the wrong way, or transparency on black, is off by tens).
    assert.deepEqual(result, {
      plain: [301, 203, true],
      turned: [203, 301, true],
      transparent: [301, 203, true],
    });
  });
});

// The web view does not decode TIFF: the print's worker decodes the file itself, 8-bit and
// 16-bit samples alike (16-bit samples keep their high byte), and its page holds those pixels.
test("the worker decodes a TIFF file itself", async () => {
  const script = requireWorkerScript();
  const [W, H] = [64, 40];
  const pixel = (x, y) => [x * 4, y * 6, 128];
  const sources = Object.fromEntries(
    [8, 16].map((bits) => [
      `${bits}-bit`,
      "data:image/tiff;base64," +
        tiffRgb([{ width: W, height: H, pixel }], bits).toString("base64"),
    ]),
  );
  await inRevealedApp(x, "imaging-worker-tiff", async (driver) => {
    const result = await driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
      const [workerScript, sources, W, H] = arguments;
      (async () => {
        ${WORKER_PAGE}
        const answer = {};
        for (const [name, source] of Object.entries(sources)) {
          const image = new Image();
          image.src = await workerPage(source, W, H);
          await image.decode();
          const c = document.createElement("canvas");
          [c.width, c.height] = [W, H];
          const context = c.getContext("2d", { willReadFrequently: true });
          context.drawImage(image, 0, 0);
          const got = context.getImageData(0, 0, W, H).data;
          let total = 0;
          for (let y = 0; y < H; y++)
            for (let x = 0; x < W; x++) {
              const at = (y * W + x) * 4;
              const want = [x * 4, y * 6, 128];
              for (let k = 0; k < 3; k++) total += Math.abs(got[at + k] - want[k]);
            }
          answer[name] = [image.naturalWidth, image.naturalHeight, total / (W * H * 3) < 5];
        }
        done(answer);
      })().catch((error) => done(String(error)));`,
      script,
      sources,
      W,
      H,
    );
    assert.deepEqual(result, {
      "8-bit": [W, H, true],
      "16-bit": [W, H, true],
    });
  });
});

// The print decodes its photo a band of rows at a time; in this web view that must give the
// pixels of one whole drawing, for a plain JPEG, one turned by its EXIF orientation, and a PNG
// with transparency.
test("a picture drawn a band of rows at a time reads back as one whole drawing", async () => {
  await inRevealedApp(x, "imaging-bands", async (driver) => {
    const result = await driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      (async () => {
        ${pictureFiles(997, 601, 61, 37)}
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
  });
});

// A JPEG with an APP1 segment carrying the EXIF orientation, right after its SOI marker.
function withOrientation(jpeg, orientation) {
  const exif = Buffer.from([
    0xff,
    0xe1,
    0x00,
    0x22,
    0x45,
    0x78,
    0x69,
    0x66,
    0x00,
    0x00,
    0x4d,
    0x4d,
    0x00,
    0x2a,
    0x00,
    0x00,
    0x00,
    0x08,
    0x00,
    0x01,
    0x01,
    0x12,
    0x00,
    0x03,
    0x00,
    0x00,
    0x00,
    0x01,
    0x00,
    orientation,
    0x00,
    0x00,
    0x00,
    0x00,
    0x00,
    0x00,
  ]);
  return Buffer.concat([jpeg.subarray(0, 2), exif, jpeg.subarray(2)]);
}

// The JPEG with its embedded colour profile (the web view's encoder writes sRGB's) replaced by
// the profile given.
function withProfile(jpeg, profile) {
  const kept = [jpeg.subarray(0, 2)];
  let at = 2;
  while (jpeg[at] === 0xff && jpeg[at + 1] !== 0xda) {
    const end = at + 2 + jpeg.readUInt16BE(at + 2);
    const segment = jpeg.subarray(at, end);
    if (!(jpeg[at + 1] === 0xe2 && segment.includes("ICC_PROFILE")))
      kept.push(segment);
    at = end;
  }
  const head = Buffer.from([0xff, 0xe2, 0, 0]);
  head.writeUInt16BE(2 + 14 + profile.length, 2);
  const icc = Buffer.concat([
    head,
    Buffer.from("ICC_PROFILE\0\x01\x01", "latin1"),
    profile,
  ]);
  return Buffer.concat([kept[0], icc, ...kept.slice(1), jpeg.subarray(at)]);
}

// Page script: the page of a file made in the worker twice, from the stored file and from what the
// back end kept of the photo (its pixels, or its file with its type), with the same order, and how
// far apart they are; null when the back end leaves the file to the page.
const REDUCED_PAGES = `
  const done = arguments[arguments.length - 1];
  const [workerScript, { path, format, need, order }] = arguments;
  const invoke = (command, args) => window.__velmora.invoke(command, args);
  ${WORKER_PAGE}
  const pixelsOf = async (url) => {
    const image = new Image();
    image.src = url;
    await image.decode();
    const c = document.createElement("canvas");
    c.width = image.naturalWidth;
    c.height = image.naturalHeight;
    const context = c.getContext("2d", { willReadFrequently: true });
    context.drawImage(image, 0, 0);
    return { width: c.width, height: c.height, data: context.getImageData(0, 0, c.width, c.height).data };
  };
  (async () => {
    const stored = "data:image/" + format + ";base64," +
      (await invoke("read_file_as_base64", { filePath: path }));
    const kept = await invoke("read_photo_for_print", {
      filePath: path, minWidth: need[0], minHeight: need[1],
    });
    if (!kept) return done(null);
    const full = await pixelsOf(await workerPageOf(stored, order));
    const small = await pixelsOf(await workerPageOf(kept, order));
    let total = 0;
    for (let i = 0; i < full.data.length; i++) total += Math.abs(full.data[i] - small.data[i]);
    done({
      reduced: kept.file ? null : [kept.width, kept.height],
      type: kept.type ?? null,
      page: [small.width, small.height],
      same: full.width === small.width && full.height === small.height,
      meanDifference: total / full.data.length,
    });
  })().catch((error) => done(String(error)));`;

// The print decodes a JPEG through the back end, shrunk while it decodes to no less than the
// print needs or whole, and turned by its orientation tag: the page made from its pixels must be
// the page the worker makes from the whole file, in every orientation, reduced and whole, with a
// turned crop, finished for print and with a profile, within what a JPEG page's levels vary by.
// The formats the web view decodes its own way are kept as their files, with the type their bytes
// tell: the page from it is the page from the file's data URL, byte for byte.
test("a page from the back end's pixels is the page from the whole file", async () => {
  const script = requireWorkerScript();
  const folder = mkdtempSync(join(tmpdir(), "velmora-reduced-"));
  try {
    await inRevealedApp(x, "imaging-reduced", async (driver) => {
      const drawn = await driver.executeScript(
        `${pictureFiles(1200, 800, 97, 61)}
         return [pictures.plain.split(",")[1], pictures.transparent.split(",")[1]];`,
      );
      const [jpeg, png] = drawn.map((text) => Buffer.from(text, "base64"));
      const write = (name, bytes) => {
        const path = join(folder, name);
        writeFileSync(path, bytes);
        return path;
      };
      // The page is the fitted photo alone; the print's finishing steps where a case asks.
      const orderOf = (width, height, crops = [], finish = undefined) => ({
        crops,
        finish,
        fit: { width, height, offsetX: 7, offsetY: -5 },
        layout: { page: { width, height }, marks: null },
      });
      const finished = {
        autoEnhance: false,
        adjustments: { brightness: 10, contrast: -5, saturation: 5 },
        enhancement: {
          autoMode: false,
          printOptimize: true,
          targetDPI: 300,
          sharpen: true,
          denoise: true,
          preserveSkinTones: true,
          printBrightnessCompensation: 15,
        },
      };
      const turnedCrop = {
        x: 0.1,
        y: 0.2,
        width: 0.5,
        height: 0.6,
        rotate: 10,
        rotated: false,
      };
      const files = [];
      for (let orientation = 1; orientation <= 8; orientation++) {
        const upright = orientation >= 5 ? [800, 1200] : [1200, 800];
        const reducedNeed = upright.map((side) => Math.ceil(side * 0.3));
        const path = write(
          `o${orientation}.jpg`,
          withOrientation(jpeg, orientation),
        );
        const [w, h] = upright.map((side) => Math.round(side / 4));
        for (const [size, need] of [
          ["reduced", reducedNeed],
          ["whole", upright],
        ]) {
          files.push({
            name: `orientation ${orientation}, ${size}`,
            path,
            format: "jpeg",
            need,
            order: orderOf(w, h),
          });
          files.push({
            name: `orientation ${orientation}, ${size}, turned crop`,
            path,
            format: "jpeg",
            need,
            order: orderOf(Math.round(w * 0.4), Math.round(h * 0.5), [
              turnedCrop,
            ]),
          });
        }
        // Kept at the page's own size, as a print without crops asks: the fit only cuts.
        files.push({
          name: `orientation ${orientation}, kept at its target`,
          path,
          format: "jpeg",
          need: reducedNeed,
          order: orderOf(...reducedNeed),
        });
      }
      for (const need of [
        [240, 360],
        [800, 1200],
      ]) {
        files.push({
          name: `orientation 6, ${need[0]} wide, edited and finished for print`,
          path: join(folder, "o6.jpg"),
          format: "jpeg",
          need,
          order: orderOf(200, 300, [turnedCrop], finished),
        });
      }
      const adobe = withProfile(
        jpeg,
        readFileSync("/usr/share/color/icc/ghostscript/a98.icc"),
      );
      for (const need of [
        [360, 240],
        [1200, 800],
      ]) {
        files.push({
          name: `orientation 1, ${need[0]} wide, Adobe RGB profile`,
          path: write("adobe.jpg", adobe),
          format: "jpeg",
          need,
          order: orderOf(300, 200),
        });
      }
      const tiff = tiffRgb(
        [{ width: 1200, height: 800, pixel: (x, y) => [x & 255, y & 255, 90] }],
        16,
      );
      for (const [name, bytes, format] of [
        ["transparent PNG", png, "png"],
        ["16-bit TIFF", tiff, "tiff"],
      ]) {
        files.push({
          name,
          path: write(name, bytes),
          format,
          need: [360, 240],
          order: orderOf(300, 200),
        });
      }
      await driver.manage().setTimeouts({ script: 120000 });
      for (const file of files) {
        const { name, order, need } = file;
        const got = await driver.executeAsyncScript(
          REDUCED_PAGES,
          script,
          file,
        );
        assert.equal(typeof got, "object", `${name}: ${got}`);
        if (!name.startsWith("orientation")) {
          assert.equal(got.type, `image/${file.format}`, `${name}: its type`);
          assert.equal(got.reduced, null, `${name} is kept as its file`);
          assert.ok(got.same, `${name}: the page's size`);
          assert.equal(got.meanDifference, 0, `${name}: the page`);
          continue;
        }
        // Upright, and of the needed size: the least of the photo's shape that holds it, or the
        // whole photo.
        assert.deepEqual(
          got.reduced,
          need,
          `${name}: the reduced photo's size`,
        );
        assert.deepEqual(got.page, [order.fit.width, order.fit.height], name);
        // The same tolerance as a page decoded by the worker against the page's drawing: a
        // photo turned the wrong way, or cut elsewhere, is off by tens.
        assert.ok(
          got.meanDifference < 5,
          `${name}: mean difference ${got.meanDifference}`,
        );
      }
    });
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
});
