// The real application against a print service that hung: a scheduler socket that takes every
// connection and never answers. The window is revealed as on any start, the page stays
// responsive while a printer query waits, and the queries fail within their bound.
import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";
import {
  click,
  makeProfile,
  processStartedAt,
  saveArtifact,
  screenshot,
  startX,
  uptime,
  waitFor,
  withApp,
} from "./harness.mjs";

// Far above the few seconds a query may take against a silent scheduler, far below the minutes
// libcups waits by itself.
const HUNG_QUERY_MS = 45000;

let x;
before(async () => {
  x = await startX();
});
after(() => x?.stop());

// A scheduler that takes connections on its socket and never says a word.
function startSilentScheduler() {
  const folder = mkdtempSync(join(tmpdir(), "velmora-silent-"));
  const path = join(folder, "cups.sock");
  const sockets = [];
  const server = createServer((socket) => sockets.push(socket));
  return new Promise((done, fail) => {
    server.once("error", fail);
    server.listen(path, () =>
      done({
        path,
        connections: () => sockets.length,
        stop() {
          for (const socket of sockets) socket.destroy();
          server.close();
          rmSync(folder, { recursive: true, force: true });
        },
      }),
    );
  });
}

// Starts the printer list's query and, while it waits, a main-thread command; answers both
// outcomes, whether the window's command came back first, and the query's time.
const RACE = `
  const done = arguments[arguments.length - 1];
  const bridge = window.__velmora;
  const started = performance.now();
  let listSettled = false;
  const list = bridge.invoke("get_printers_cross_platform").then(
    (value) => ({ ok: true, value }), (value) => ({ ok: false, value }))
    .finally(() => { listSettled = true; });
  const platform = bridge.invoke("get_platform_info").then(() => !listSettled);
  Promise.all([list, platform]).then(([printers, windowFirst]) =>
    done({ printers, windowFirst, ms: performance.now() - started }));`;

const CALL_TIMED = `
  const done = arguments[arguments.length - 1];
  const started = performance.now();
  window.__velmora.invoke(arguments[0], arguments[1]).then(
    (value) => done({ ok: true, value, ms: performance.now() - started }),
    (value) => done({ ok: false, value, ms: performance.now() - started }));`;

test("with a print service that never answers, main is revealed and the printer queries fail within their bound", async () => {
  const silent = await startSilentScheduler();
  const profile = makeProfile("silent-cups");
  try {
    await withApp(
      x,
      profile,
      async (session) => {
        const { driver } = session;
        const revealedAfter = uptime() - processStartedAt(session.appPid());
        console.log(`main revealed ${revealedAfter.toFixed(2)} s after start`);
        await driver.manage().setTimeouts({ script: HUNG_QUERY_MS * 2 });

        const race = await driver.executeAsyncScript(RACE);
        console.log(`printer list answered in ${Math.round(race.ms)} ms`);
        assert.deepEqual(race.printers, {
          ok: false,
          value:
            "Failed to enumerate printers: the print service did not answer within 3 s",
        });
        assert.equal(race.windowFirst, true, "the window waited for the query");
        assert.ok(race.ms < HUNG_QUERY_MS, `the list took ${race.ms} ms`);

        const dpi = await driver.executeAsyncScript(
          CALL_TIMED,
          "get_printer_dpi_cross_platform",
          { printerName: "test-ipp" },
        );
        console.log(`printer resolution answered in ${Math.round(dpi.ms)} ms`);
        assert.deepEqual(
          [dpi.ok, dpi.value],
          [false, "Failed to create printer device context"],
        );
        assert.ok(dpi.ms < HUNG_QUERY_MS, `the resolution took ${dpi.ms} ms`);
        assert.ok(silent.connections() > 0, "the scheduler was never asked");

        // The page's own query at start failed too: the panel lists no printer.
        await click(driver, "button[title=Print]");
        await click(driver, "button[aria-haspopup=listbox]");
        const options = await waitFor("the printer list", () =>
          driver.executeScript(
            `const items = [...document.querySelectorAll("[role=listbox] [role=option]")];
             return items.length ? items.map((item) => item.textContent) : null;`,
          ),
        );
        assert.deepEqual(options, ["Select Printer"]);
        saveArtifact("print-service-silent.png", await screenshot(x));
      },
      { CUPS_SERVER: silent.path },
    );
  } finally {
    silent.stop();
    profile.remove();
  }
});
