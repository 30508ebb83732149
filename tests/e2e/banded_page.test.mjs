// The print's page as the worker makes it, drawn and encoded in bands and joined, decodes in the
// real web view to exactly the pixels of the same page drawn whole by the page and encoded at
// once: an opaque photo put on whole pixels, a photo on a half pixel, an enlargement drawn with
// the canvas's best smoothing, a photo with transparent parts over white, trimming marks on half
// pixels, pages whose height is not whole blocks of the encoder, and a page of one band.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { inRevealedApp, startX } from "./harness.mjs";
import { requireWorkerScript } from "./worker_script.mjs";

let x;
before(async () => {
  x = await startX();
});
after(() => x?.stop());

// Each case: the page, its marks, the photo sent (its size, channels and whether it has
// transparent parts) and the size it is fitted to. The photo is centred on the page.
const CASES = {
  "opaque photo on whole pixels": {
    page: [500, 1000],
    photo: [300, 600, 3],
  },
  "photo on a half pixel": { page: [500, 1000], photo: [301, 601, 3] },
  "enlargement by 2.5": {
    page: [700, 1300],
    photo: [200, 400, 3],
    fit: [500, 1000],
  },
  "photo with transparent parts": {
    page: [500, 1000],
    photo: [300, 600, 4],
    transparent: true,
  },
  "trimming marks on half pixels": {
    page: [520, 1100],
    photo: [300, 600, 3],
    marks: [341, 641],
  },
  "page of one band": { page: [120, 100], photo: [61, 41, 3] },
};

// Page script: for each case the worker's page and the page drawn whole here, both decoded, and
// how many of their bytes differ.
const COMPARE = `
  const done = arguments[arguments.length - 1];
  const [script, cases] = arguments;
  const options = { willReadFrequently: true };
  const canvasOf = (width, height) => {
    const canvas = document.createElement("canvas");
    canvas.width = width;
    canvas.height = height;
    return [canvas, canvas.getContext("2d", options)];
  };
  // A photo of fine detail and smooth gradients, so that the encoder has work on every band.
  const photoPixels = (w, h, transparent) => {
    const rgba = new Uint8ClampedArray(w * h * 4);
    for (let i = 0; i < w * h; i++) {
      const [px, py] = [i % w, Math.floor(i / w)];
      const alpha = transparent ? (px * 3 + py) % 256 : 255;
      rgba.set([(px * 37 + py) % 256, (py * 53) % 256, (px * py * 7) % 256, alpha], i * 4);
    }
    return rgba;
  };
  const channelsOf = (rgba, channels) =>
    channels === 4 ? rgba : rgba.filter((_, i) => i % 4 !== 3);
  const workerPage = (image, order) => new Promise((resolve, reject) => {
    const worker = new Worker(script);
    worker.onerror = (event) => reject(new Error(String(event.message)));
    worker.onmessage = ({ data }) => {
      worker.terminate();
      if (data.type === "success") resolve(data.data);
      else reject(new Error(data.error));
    };
    worker.postMessage({ type: "composePrintPage", data: { image, order }, id: "p" }, image.pieces);
  });
  // The page as the page thread draws it, whole.
  const wholePage = (c, rgba) => {
    const [pw, ph] = c.page;
    const [w, h] = c.photo;
    const [fw, fh] = c.fit ?? [w, h];
    const [page, g] = canvasOf(pw, ph);
    g.fillStyle = "#ffffff";
    g.fillRect(0, 0, pw, ph);
    const [left, top] = [(pw - fw) / 2, (ph - fh) / 2];
    const pixels = new ImageData(rgba, w, h);
    if (!c.fit && !c.transparent && Number.isInteger(left) && Number.isInteger(top)) {
      g.putImageData(pixels, left, top);
    } else {
      const [scratch, s] = canvasOf(w, h);
      s.putImageData(pixels, 0, 0);
      if (c.fit) {
        g.imageSmoothingEnabled = true;
        g.imageSmoothingQuality = "high";
        g.drawImage(scratch, 0, 0, w, h, left, top, fw, fh);
      } else g.drawImage(scratch, left, top);
    }
    if (c.marks) {
      const [mw, mh] = c.marks;
      const [l, t] = [(pw - mw) / 2, (ph - mh) / 2];
      const [r, b] = [l + mw, t + mh];
      g.fillStyle = "#ff0000";
      for (const bar of [
        [l - 4, t - 4, 4, 19], [l, t - 4, 15, 4], [r, t - 4, 4, 19], [r - 15, t - 4, 15, 4],
        [l - 4, b - 15, 4, 19], [l, b, 15, 4], [r, b - 15, 4, 19], [r - 15, b, 15, 4],
      ]) g.fillRect(...bar);
    }
    return page.toDataURL("image/jpeg", 0.95);
  };
  // A page of bands joined has a restart after every block row, announced by a DRI marker that
  // the web view's encoder never writes: without one, the page was encoded whole.
  const joined = async (url) => {
    const jpeg = new Uint8Array(await (await fetch(url)).arrayBuffer());
    return jpeg.some((byte, i) => byte === 0xff && jpeg[i + 1] === 0xdd);
  };
  const decoded = async (url) => {
    const bitmap = await createImageBitmap(await (await fetch(url)).blob());
    const [, g] = canvasOf(bitmap.width, bitmap.height);
    g.drawImage(bitmap, 0, 0);
    return { size: [bitmap.width, bitmap.height], data: g.getImageData(0, 0, bitmap.width, bitmap.height).data };
  };
  (async () => {
    const answer = {};
    for (const [name, c] of Object.entries(cases)) {
      const [w, h, channels] = c.photo;
      const rgba = photoPixels(w, h, c.transparent);
      const bytes = channelsOf(rgba, channels);
      const image = { pieces: [bytes.slice().buffer], width: w, height: h, channels };
      const [fw, fh] = c.fit ?? [w, h];
      const [pw, ph] = c.page;
      const order = {
        crops: [],
        fit: { width: fw, height: fh, offsetX: 0, offsetY: 0 },
        layout: {
          page: { width: pw, height: ph },
          marks: c.marks ? { width: c.marks[0], height: c.marks[1] } : null,
        },
      };
      const page = await workerPage(image, order);
      const banded = await decoded(page);
      const whole = await decoded(wholePage(c, rgba));
      let differing = 0;
      let largest = 0;
      for (let i = 0; i < whole.data.length; i++) {
        const difference = Math.abs(banded.data[i] - whole.data[i]);
        if (difference) differing += 1;
        largest = Math.max(largest, difference);
      }
      const share = differing / whole.data.length;
      answer[name] = { size: banded.size, joined: await joined(page), share, largest };
    }
    done(answer);
  })().catch((error) => done(String(error)));`;

test("the page made in bands decodes to the pixels of the page encoded whole", async () => {
  const script = requireWorkerScript();
  await inRevealedApp(
    x,
    "banded-page",
    async (driver) => {
      const result = await driver.executeAsyncScript(COMPARE, script, CASES);
      assert.equal(typeof result, "object", String(result));
      for (const [name, c] of Object.entries(CASES)) {
        const { size, joined, share, largest } = result[name] ?? {};
        assert.deepEqual(size, c.page, `${name}: the page's size`);
        assert.equal(joined, c.page[1] > 256, `${name}: made of bands`);
        // The canvas's best smoothing finds each pixel's place in the photo in single precision
        // from the canvas's own rows, which begin at a band's top: a band's pixels come out a
        // level apart from the page's here and there, which the JPEG's blocks around them carry
        // a few levels further. Every other drawing is the page's exactly.
        const [most, mostShare] = c.fit ? [8, 0.01] : [0, 0];
        assert.ok(
          largest <= most && share <= mostShare,
          `${name}: ${(share * 100).toFixed(3)} % of the bytes differ, by up to ${largest}`,
        );
      }
    },
    120000,
  );
});
