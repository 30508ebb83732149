// How a print's photo reaches the image worker, in the real application: a 24 MP and a 12 MP JPEG
// printed at 5 x 7 inches at 300 and 600 dpi, and one needed whole, read whole and decoded by the
// worker, against decoded by read_photo_for_print (shrunk by libvips while it decodes, or whole)
// and its pixels fetched by the worker. Each road runs to the worker's page of the fitted photo
// alone, so that only the photo's way differs. Beside them, what carrying raw pixels would cost:
// the command reply's rate for a large text, and the application scheme's rate for a large file
// fetched by a worker.
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { readdirSync } from "node:fs";
import {
  makeProfile,
  startApp,
  startX,
  waitUntilRevealed,
} from "../tests/e2e/harness.mjs";
import { DRAW_PHOTO } from "./drawn_photo.mjs";

const RUNS = 5;
const median = (values) =>
  [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Resolves with the milliseconds from the read's start to the worker's page, for the stored
// file or the reduced photo.
const ROAD = `
  const done = arguments[arguments.length - 1];
  const [workerScript, path, need, fit, reduced] = arguments;
  (async () => {
    const worker = new Worker(workerScript);
    const ready = new Promise((resolve) => {
      worker.onmessage = () => resolve();
      worker.postMessage({ type: "composePrintPage", data: { image: { pieces: [new ArrayBuffer(4)], width: 1, height: 1, channels: 4 },
        order: { crops: [], fit: { width: 1, height: 1, offsetX: 0, offsetY: 0 }, layout: { page: { width: 1, height: 1 }, marks: null } } }, id: "warm" });
    });
    await ready;
    const start = performance.now();
    let source;
    if (reduced) {
      const photo = await window.__velmora.invoke("read_photo_for_print", { filePath: path, minWidth: need[0], minHeight: need[1] });
      if (!photo) return done({ unreduced: true });
      source = photo;
    } else {
      source = "data:image/jpeg;base64," + (await window.__velmora.invoke("read_file_as_base64", { filePath: path }));
    }
    const readMs = performance.now() - start;
    const order = { crops: [], fit: { width: fit[0], height: fit[1], offsetX: 0, offsetY: 0 }, layout: { page: { width: fit[0], height: fit[1] }, marks: null } };
    const page = await new Promise((resolve, reject) => {
      worker.onmessage = ({ data }) => (data.type === "success" ? resolve(data.data) : reject(new Error(data.error)));
      worker.postMessage({ type: "composePrintPage", data: { source, order }, id: "p" });
    });
    const ms = performance.now() - start;
    worker.terminate();
    const sourceBytes = typeof source === "string" ? source.length : source.width * source.height * 3;
    done({ ms, readMs, sourceBytes, pageBytes: page.length });
  })().catch((error) => done({ error: String(error) }));`;

// The reply of read_file_as_base64 for a file of the given size, and a worker's fetch of the
// embedded runtime as bytes: megabytes a second each.
const RATES = `
  const done = arguments[arguments.length - 1];
  const [path, runtimeUrl] = arguments;
  (async () => {
    let start = performance.now();
    const text = await window.__velmora.invoke("read_file_as_base64", { filePath: path });
    const replyRate = text.length / 1e6 / ((performance.now() - start) / 1000);
    const worker = new Worker(URL.createObjectURL(new Blob([
      "onmessage = async ({ data }) => { const t = performance.now(); const b = await (await fetch(data)).arrayBuffer(); postMessage([b.byteLength, performance.now() - t]); };",
    ], { type: "text/javascript" })));
    const [bytes, ms] = await new Promise((resolve) => { worker.onmessage = ({ data }) => resolve(data); worker.postMessage(new URL(runtimeUrl, location.href).href); });
    worker.terminate();
    done({ replyRate, schemeRate: bytes / 1e6 / (ms / 1000), schemeBytes: bytes });
  })().catch((error) => done({ error: String(error) }));`;

function assetsPath(pattern) {
  const assets = join(
    dirname(process.env.VELMORA_APP),
    "src",
    "config",
    "dist",
    "assets",
  );
  const name = readdirSync(assets).find((file) => pattern.test(file));
  if (!name) throw new Error(`no asset matching ${pattern}`);
  return `/assets/${name}`;
}

const CASES = process.env.BENCH_RATES_ONLY
  ? []
  : [
      ["24 MP, 5 x 7 in at 300 dpi", "photo24.jpg", [6000, 4000], [2100, 1500]],
      ["24 MP, 5 x 7 in at 600 dpi", "photo24.jpg", [6000, 4000], [4200, 3000]],
      ["12 MP, 5 x 7 in at 300 dpi", "photo12.jpg", [4000, 3000], [2100, 1500]],
      ["24 MP, needed whole", "photo24.jpg", [6000, 4000], [6000, 4000]],
    ];

// The reduced photo's need as the print computes it for a photo without crops.
const needOf = ([w, h], [tw, th]) => {
  const scale = Math.max(tw / w, th / h) * (1 + 2 / Math.min(w, h));
  return [Math.ceil(w * scale), Math.ceil(h * scale)];
};

async function main() {
  const folder = mkdtempSync(join(tmpdir(), "velmora-source-bench-"));
  const x = await startX();
  const profile = makeProfile("bench-print-source");
  try {
    const session = await startApp(x, profile);
    const { driver } = session;
    try {
      await waitUntilRevealed(session);
      await driver.manage().setTimeouts({ script: 300000 });
      for (const [name, w, h] of [
        ["photo24.jpg", 6000, 4000],
        ["photo12.jpg", 4000, 3000],
      ]) {
        const jpeg = await driver.executeScript(DRAW_PHOTO, w, h);
        writeFileSync(join(folder, name), Buffer.from(jpeg, "base64"));
      }
      const worker = assetsPath(/^opencv-worker-.*\.js$/);
      for (const [label, file, size, fit] of CASES) {
        const need = needOf(size, fit);
        for (const reduced of [false, true]) {
          const times = [];
          const reads = [];
          let last;
          for (let i = 0; i < RUNS; i++) {
            last = await driver.executeAsyncScript(
              ROAD,
              worker,
              join(folder, file),
              need,
              fit,
              reduced,
            );
            if (last.error) throw new Error(`${label}: ${last.error}`);
            if (last.unreduced) break;
            times.push(last.ms);
            reads.push(last.readMs);
          }
          const road = reduced ? "decoded by libvips" : "stored file";
          if (last.unreduced) {
            console.log(`${label}: no reduced photo (it would not shrink)`);
            continue;
          }
          console.log(
            `${label}, ${road}: read to worker page median ${median(times).toFixed(0)} ms (min ${Math.min(...times).toFixed(0)}, max ${Math.max(...times).toFixed(0)}), of which the read ${median(reads).toFixed(0)} ms; source ${(last.sourceBytes / 1e6).toFixed(1)} MB`,
          );
        }
      }
      const raw = join(folder, "raw.bin");
      writeFileSync(raw, Buffer.alloc(18_000_000, 7));
      const rates = await driver.executeAsyncScript(
        RATES,
        raw,
        assetsPath(/\.wasm-.*\.gz$/),
      );
      if (rates.error) throw new Error(rates.error);
      console.log(
        `raw pixels' carriers: an 18 MB file as command reply text ${rates.replyRate.toFixed(0)} MB/s of text; the scheme, ${(rates.schemeBytes / 1e6).toFixed(1)} MB fetched by a worker, ${rates.schemeRate.toFixed(0)} MB/s`,
      );
    } finally {
      await session.quit();
    }
  } finally {
    profile.remove();
    x.stop();
    rmSync(folder, { recursive: true, force: true });
  }
}

await main();
