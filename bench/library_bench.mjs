// The photo library at 10,000 photos in the real application, under its own X server:
//   get_all_photos through the bridge until the page holds the rows as objects,
//   the Library panel scrolled down a viewport per frame, then to the end and back to the top,
//   then at rest while its thumbnails arrive: the longest gap between two frames (a stall) and
//   the most tiles in the document;
//   then scrolled end to end a viewport at a time, each viewport resting until its thumbnails
//   show: the web process's resident size before, at its highest and after, which the byte
//   budget of the thumbnail cache keeps from growing with the library.
import { execFileSync } from "node:child_process";
import { mkdirSync, symlinkSync } from "node:fs";
import { join } from "node:path";
import {
  makeProfile,
  startApp,
  startX,
  waitFor,
  waitUntilRevealed,
} from "../tests/e2e/harness.mjs";
import { MIB, residentOf, webProcessOf } from "./web_process.mjs";

const PHOTOS = 10000;
const LISTINGS = 10;
const SCROLL_STEPS = 200;
const SETTLE_MS = 3000;

const median = (values) =>
  [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const fmt = (values, unit = "ms") =>
  `median ${median(values).toFixed(1)} ${unit}, min ${Math.min(...values).toFixed(1)}, max ${Math.max(...values).toFixed(1)}`;

// Rows as an import writes them; every thumbnail path leads to one 1500-pixel JPEG, as an
// import makes them, of a photo's detail (about 0.25 MB as base64 text), so that each tile
// reads and decodes a thumbnail of real size.
function fillLibrary(profile) {
  const folder = join(profile.env.XDG_DATA_HOME, "org.velmora.app");
  const photos = join(folder, "photos");
  mkdirSync(photos, { recursive: true });
  const thumbnail = join(profile.root, "thumbnail.jpg");
  execFileSync("convert", [
    "-size",
    "1500x1000",
    "-seed",
    "7",
    "plasma:#8ab-#a53",
    "-quality",
    "80",
    thumbnail,
  ]);
  let sql = "BEGIN;";
  for (let i = 0; i < PHOTOS; i++) {
    const id = `00000000-0000-4000-8000-${String(100000000000 + i)}`;
    const thumb = join(photos, `thumb_${id}.jpg`);
    symlinkSync(thumbnail, thumb);
    const uploaded = new Date(Date.UTC(2024, 0, 1) - i * 1000)
      .toISOString()
      .replace("T", " ")
      .replace(/\.\d+Z$/, "");
    sql +=
      "INSERT INTO photos (id, original_name, file_path, thumbnail_path, file_size, " +
      `upload_time, width, height, format) VALUES ('${id}', 'IMG_${i}.JPG', ` +
      `'${join(photos, id)}.jpg', '${thumb}', 4500000, '${uploaded}', 6000, 4000, 'jpg');`;
  }
  sql += "COMMIT;";
  execFileSync("sqlite3", [join(folder, "photos.db")], { input: sql });
}

function measureListing(driver) {
  return driver.executeAsyncScript(
    `const [count, expected, done] = arguments;
     (async () => {
       const times = [];
       for (let i = 0; i < count; i++) {
         const t = performance.now();
         const list = await window.__velmora.invoke("get_all_photos");
         times.push(performance.now() - t);
         if (list.photos?.length !== expected || typeof list.photos[0].id !== "string")
           throw new Error("not the listing's rows");
       }
       done({ times });
     })().catch((e) => done({ error: String(e) }));`,
    LISTINGS,
    PHOTOS,
  );
}

// In-page: the Library panel's scrolling box, the nearest scrollable ancestor of its list.
const SCROLLER = `(list) => {
  let box = list.parentElement;
  while (box && !/(auto|scroll)/.test(getComputedStyle(box).overflowY)) box = box.parentElement;
  return box;
}`;

// Scrolls the panel down a viewport per frame, then jumps to the end and back to the top, and
// goes on counting frames while the panel rests.
function measureScroll(driver) {
  return driver.executeAsyncScript(
    `const [steps, settleMs, done] = arguments;
     const frame = () => new Promise((next) => requestAnimationFrame(next));
     (async () => {
       const list = document.querySelector('[role="list"]');
       const scroller = (${SCROLLER})(list);
       let last = await frame();
       const gaps = [];
       let mostTiles = 0;
       const worst = { scrolling: 0, jumps: 0, resting: 0 };
       const step = async (phase) => {
         const now = await frame();
         gaps.push(now - last);
         worst[phase] = Math.max(worst[phase], now - last);
         last = now;
         mostTiles = Math.max(mostTiles, list.querySelectorAll('[role="listitem"]').length);
       };
       const started = performance.now();
       for (let i = 0; i < steps; i++) {
         scroller.scrollTop += scroller.clientHeight;
         await step("scrolling");
       }
       scroller.scrollTop = scroller.scrollHeight;
       await step("jumps");
       scroller.scrollTop = 0;
       await step("jumps");
       // The tiles in view read and draw their thumbnails once the scroll rests.
       const resting = performance.now();
       while (performance.now() - resting < settleMs) await step("resting");
       done({ gaps, worst, mostTiles, total: performance.now() - started });
     })().catch((e) => done({ error: String(e) }));`,
    SCROLL_STEPS,
    SETTLE_MS,
  );
}

const residentMiB = (pid) => residentOf(pid).rss / MIB;

// Scrolls the panel down a viewport at a time to the end; at each stop it waits until every
// drawn tile shows its decoded thumbnail. Answers the stops made and the thumbnails shown.
function scrollEndToEnd(driver) {
  return driver.executeAsyncScript(
    `const done = arguments[0];
     const frame = () => new Promise((next) => requestAnimationFrame(next));
     (async () => {
       const list = document.querySelector('[role="list"]');
       const scroller = (${SCROLLER})(list);
       const shown = new Set();
       let stops = 0;
       let scrolledAt = performance.now();
       for (;;) {
         for (;;) {
           await frame();
           // The tiles of the new position, not those still drawn from the last one: the grid
           // has drawn the new rows well before its tiles start their thumbnails at rest.
           if (performance.now() - scrolledAt < 200) continue;
           const tiles = [...list.querySelectorAll('[role="listitem"]')];
           const ready = tiles.every((tile) => {
             const image = tile.querySelector("img");
             return image && image.complete && image.naturalWidth > 0;
           });
           if (ready) {
             for (const tile of tiles) shown.add(tile.getAttribute("aria-label"));
             break;
           }
         }
         stops += 1;
         const end = scroller.scrollHeight - scroller.clientHeight;
         if (scroller.scrollTop >= end) break;
         scroller.scrollTop = Math.min(end, scroller.scrollTop + scroller.clientHeight);
         scrolledAt = performance.now();
       }
       done({ stops, shown: shown.size });
     })().catch((e) => done({ error: String(e) }));`,
  );
}

async function endToEnd(session) {
  const pid = webProcessOf(session);
  const before = residentMiB(pid);
  let highest = before;
  const timer = setInterval(() => {
    highest = Math.max(highest, residentMiB(pid));
  }, 200);
  try {
    const result = await scrollEndToEnd(session.driver);
    if (result.error) throw new Error(result.error);
    return { ...result, before, highest, after: residentMiB(pid) };
  } finally {
    clearInterval(timer);
  }
}

// The first start creates the library's database; its rows go in while the page runs, so that
// the page's own listing at start-up does not see them and the measured calls are alone.
async function listing(x, profile) {
  const session = await startApp(x, profile);
  try {
    await waitUntilRevealed(session);
    fillLibrary(profile);
    const result = await measureListing(session.driver);
    if (result.error) throw new Error(result.error);
    return result.times;
  } finally {
    await session.quit();
  }
}

async function scrolling(x, profile) {
  const session = await startApp(x, profile);
  try {
    await session.driver.manage().setTimeouts({ script: 600000 });
    await waitUntilRevealed(session);
    // The tiles in view have drawn their thumbnails: the scroll starts from a panel at rest.
    await waitFor("the Library panel's thumbnails", () =>
      session.driver.executeScript(
        `const images = [...document.querySelectorAll('[role="listitem"] img')];
         return images.length > 0 &&
           !document.querySelector('[data-testid^="thumbnail-"]') &&
           images.every((image) => image.complete);`,
      ),
    );
    const result = await measureScroll(session.driver);
    if (result.error) throw new Error(result.error);
    return { ...result, endToEnd: await endToEnd(session) };
  } finally {
    await session.quit();
  }
}

const x = await startX();
const profile = makeProfile("bench-library");
try {
  const times = await listing(x, profile);
  console.log(
    `get_all_photos, ${PHOTOS} rows, call -> rows as objects (goal <= 150 ms): ${fmt(times)}`,
  );
  const scroll = await scrolling(x, profile);
  console.log(
    `Library panel, ${PHOTOS} photos, scrolled a viewport per frame and at rest: longest frame gap ` +
      `${Math.max(...scroll.gaps).toFixed(0)} ms (goal <= 100 ms) over ${scroll.gaps.length} frames, ` +
      `${scroll.total.toFixed(0)} ms in all; at most ${scroll.mostTiles} tiles in the document`,
  );
  console.log(
    `frame gaps: ${fmt(scroll.gaps)}, ${scroll.gaps.filter((g) => g > 100).length} over 100 ms; ` +
      `longest while scrolling ${scroll.worst.scrolling.toFixed(0)} ms, on the jumps ` +
      `${scroll.worst.jumps.toFixed(0)} ms, at rest ${scroll.worst.resting.toFixed(0)} ms`,
  );
  const { endToEnd: ends } = scroll;
  console.log(
    `Library panel, ${PHOTOS} photos, scrolled end to end with every thumbnail shown ` +
      `(${ends.shown} tiles over ${ends.stops} stops): web process resident ` +
      `${ends.before.toFixed(0)} MiB before, at most ${ends.highest.toFixed(0)} MiB, ` +
      `${ends.after.toFixed(0)} MiB after`,
  );
} finally {
  profile.remove();
  x.stop();
}
