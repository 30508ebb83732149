// The upload page in a real browser (headless Chromium, phone viewport): against the real upload
// server for the main road, and against a scripted server for every retry, error and cancel row.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { createInterface } from "node:readline";
import { readFileSync, readdirSync } from "node:fs";
import { createServer } from "node:http";
import { connect } from "node:net";
import { chromium } from "playwright-core";

const PAGE_SERVER = process.env.VELMORA_PAGE_SERVER;
const PAGE_SOURCE = process.env.VELMORA_UPLOAD_PAGE_SOURCE;
const BROWSER = process.env.VELMORA_CHROMIUM ?? "/usr/bin/chromium";

let browser;

before(async () => {
  browser = await chromium.launch({
    executablePath: BROWSER,
    headless: true,
    args: ["--no-sandbox"],
  });
});

after(async () => {
  await browser?.close();
});

async function phonePage(baseUrl, { fakeClock = false, path = "/" } = {}) {
  const context = await browser.newContext({
    viewport: { width: 390, height: 844 },
    isMobile: true,
    hasTouch: true,
    baseURL: baseUrl,
  });
  // Handing a 25 MB file to the page takes long on a busy machine; the default 30 s is too tight.
  context.setDefaultTimeout(120000);
  const page = await context.newPage();
  if (fakeClock) await page.clock.install();
  const requests = [];
  page.on("request", (request) =>
    requests.push(`${request.method()} ${new URL(request.url()).pathname}`),
  );
  await page.goto(path);
  // Every text an item's status takes, in order, per item.
  await page.evaluate(() => {
    window.seenStatuses = [];
    new MutationObserver(() => {
      document
        .querySelectorAll("#fileList .file-item")
        .forEach((item, index) => {
          const text = item.querySelector(".file-status").textContent;
          const seen = (window.seenStatuses[index] ??= []);
          if (seen[seen.length - 1] !== text) seen.push(text);
        });
    }).observe(document.getElementById("fileList"), {
      subtree: true,
      childList: true,
      characterData: true,
    });
  });
  return { context, page, requests };
}

// A whole 2 × 2 PNG file, 73 bytes.
const TINY_PNG = Buffer.from(
  "89504e470d0a1a0a0000000d4948445200000002000000020802000000fdd49a73000000104944415478da" +
    "6338916204440c100a0028ae0579aae088610000000049454e44ae426082",
  "hex",
);

// A whole PNG file padded after its end to `size` bytes, which the real server keeps (a file
// shorter than the PNG holds only its start).
function photo(name, size = 128, mimeType = "image/png") {
  const buffer = Buffer.alloc(size, 7);
  TINY_PNG.copy(buffer);
  return { name, mimeType, buffer };
}

async function items(page) {
  return page.$$eval("#fileList .file-item", (nodes) =>
    nodes.map((node) => ({
      name: node.querySelector(".file-name").textContent,
      status: node.querySelector(".file-status").textContent,
      color: getComputedStyle(node.querySelector(".file-status")).color,
      tooltip: node.getAttribute("data-tooltip"),
    })),
  );
}

async function statusLine(page) {
  return page.$eval("#statusMessage", (node) => ({
    text: node.textContent,
    style: node.className.replace("status-message", "").trim(),
    shown: getComputedStyle(node).display !== "none",
  }));
}

const buttonText = (page) => page.textContent("#uploadBtn");

async function waitForIdle(page) {
  await page.waitForFunction(
    () => !document.getElementById("uploadBtn").textContent.includes("Cancel"),
    null,
    {
      timeout: 60000,
    },
  );
}

// The real server, started as a child process on a port the system picks.
async function startRealServer() {
  const child = spawn(PAGE_SERVER, [], { stdio: ["pipe", "pipe", "inherit"] });
  const events = [];
  const lines = createInterface({ input: child.stdout });
  let token;
  let uploadDir;
  const port = await new Promise((resolve, reject) => {
    lines.on("line", (line) => {
      if (line.startsWith("UPLOAD_DIR ")) uploadDir = line.slice(11);
      if (line.startsWith("TOKEN ")) token = line.slice(6);
      if (line.startsWith("PORT ")) resolve(Number(line.slice(5)));
      if (line.startsWith("EVENT ")) events.push(JSON.parse(line.slice(6)));
    });
    child.on("exit", (code) =>
      reject(new Error(`page server ended with ${code}`)),
    );
  });
  return {
    url: `http://127.0.0.1:${port}`,
    // What the QR code names: the page with the start's access token.
    phonePath: `/?token=${token}`,
    token,
    uploadDir,
    events,
    stop: () => child.stdin.end(),
  };
}

// A phone page at the address the QR code names, on a real server of its own, closed after `run`.
async function withRealPage(run) {
  const server = await startRealServer();
  try {
    const { context, page } = await phonePage(server.url, {
      path: server.phonePath,
    });
    await run({ page, server });
    await context.close();
  } finally {
    server.stop();
  }
}

test("the page is the served page and loads nothing else", async () => {
  const server = await startRealServer();
  try {
    const { context, page, requests } = await phonePage(server.url);
    assert.equal(await page.title(), "Photo Upload - Velmora");
    assert.equal(await page.textContent("h1"), "Photo Upload");
    assert.equal(await buttonText(page), "Select Photos to Upload");
    assert.equal(await page.isDisabled("#uploadBtn"), true);
    assert.equal(await page.textContent("#uploadText"), "Tap to select photos");
    // A phone screen is at most 480 px wide: the icon is drawn at 56 px there.
    assert.equal(
      await page.$eval(
        "#uploadArea svg",
        (svg) => svg.getBoundingClientRect().width,
      ),
      56,
    );
    assert.equal(await page.isVisible("#progressBar"), false);
    assert.deepEqual(requests, ["GET /"]);
    const served = await (await fetch(`${server.url}/`)).text();
    assert.equal(served, readFileSync(PAGE_SOURCE, "utf8"));
    await context.close();
  } finally {
    server.stop();
  }
});

test("checks drop unsuitable files and the rest is uploaded to the real server", async () => {
  await withRealPage(async ({ page, server }) => {
    await page.setInputFiles("#fileInput", [
      photo("good.png"),
      photo("empty.jpg", 0, "image/jpeg"),
      photo("notes.txt", 10, "text/plain"),
    ]);
    assert.deepEqual(
      (await items(page)).map((item) => [item.name, item.status]),
      [["good.png", "Ready"]],
    );
    assert.deepEqual(await statusLine(page), {
      text: "❌ notes.txt: Unsupported file format. Please select JPEG, PNG, GIF, BMP, WebP, or TIFF images.",
      style: "error",
      shown: true,
    });
    assert.equal(await buttonText(page), "Upload 1 Photo");

    await page.setInputFiles("#fileInput", [
      photo("huge.jpg", 26214400, "image/jpeg"),
    ]);
    assert.equal(
      (await statusLine(page)).text,
      "❌ huge.jpg: File too large (25.0MB). Maximum size is 20MB.",
    );
    assert.equal(await buttonText(page), "Select Photos to Upload");

    await page.setInputFiles("#fileInput", [
      photo("first.png"),
      photo("exact.jpg", 20971520, "image/jpeg"),
      photo("third.TIF", 100, ""),
    ]);
    assert.equal(await buttonText(page), "Upload 3 Photos");
    await page.click("#uploadBtn");
    await waitForIdle(page);
    assert.deepEqual(await statusLine(page), {
      text: "✅ Successfully uploaded 3 photos! Check your Velmora app to view them.",
      style: "success",
      shown: true,
    });
    assert.deepEqual(
      await items(page),
      [],
      "the list is emptied after a success",
    );
    assert.equal(
      await page.$eval("#fileInput", (input) => input.files.length),
      0,
    );
    assert.equal(
      await page.$eval("#progressFill", (fill) => fill.style.width),
      "100%",
    );
    assert.equal(await buttonText(page), "Select Photos to Upload");

    const listed = await (
      await fetch(`${server.url}/api/uploaded-files?token=${server.token}`)
    ).json();
    assert.ok(listed.every((file) => !("file_path" in file)));
    assert.deepEqual(listed.map((file) => file.filename).sort(), [
      "exact.jpg",
      "first.png",
      "third.TIF",
    ]);
    assert.deepEqual(
      server.events.map((event) => `${event.event} ${event.payload.filename}`),
      [
        "file-upload-started first.png",
        "file-uploaded first.png",
        "file-upload-started exact.jpg",
        "file-uploaded exact.jpg",
        "file-upload-started third.TIF",
        "file-uploaded third.TIF",
      ],
    );
  });
});

test("a file the server refuses as no photo is counted failed and not kept", async () => {
  await withRealPage(async ({ page, server }) => {
    const text = {
      name: "notes.jpg",
      mimeType: "image/jpeg",
      buffer: Buffer.from("only some words, no picture at all"),
    };
    await page.setInputFiles("#fileInput", [photo("real.png"), text]);
    await page.click("#uploadBtn");
    await waitForIdle(page);
    assert.deepEqual(await statusLine(page), {
      text: "⚠️ Partial success: 1 photo uploaded, 1 failed. Check individual file status for details.",
      style: "success",
      shown: true,
    });
    assert.deepEqual(
      (await items(page)).map((item) => [item.name, item.status]),
      [
        ["real.png", "Uploaded ✓"],
        ["notes.jpg", "Invalid File ✗"],
      ],
    );
    const kept = readdirSync(server.uploadDir);
    assert.equal(kept.length, 1);
    assert.match(kept[0], /\.png$/);
    const refused = server.events.filter(
      (event) => event.payload.filename === "notes.jpg",
    );
    assert.deepEqual(
      refused.map((event) => event.event),
      ["file-upload-started", "file-upload-failed"],
    );
    assert.equal(
      refused[1].payload.error,
      "The file is not a JPEG, PNG, GIF, BMP, WebP or TIFF photo",
    );
  });
});

test("without the address's token nothing is taken", async () => {
  const server = await startRealServer();
  try {
    for (const path of ["/", "/?token=0123456789abcdef0123456789abcdef"]) {
      const { context, page } = await phonePage(server.url, { path });
      await page.setInputFiles("#fileInput", [photo("sneaky.png")]);
      await page.click("#uploadBtn");
      await waitForIdle(page);
      assert.deepEqual(
        (await items(page)).map((item) => item.status),
        ["Upload Failed ✗ (403)"],
        path,
      );
      await context.close();
    }
    assert.deepEqual(readdirSync(server.uploadDir), []);
    assert.deepEqual(server.events, []);
  } finally {
    server.stop();
  }
});

// `count` connections from `localAddress`, as one other host on the network would open them, that
// never send a byte.
function idleSockets(port, count, localAddress) {
  let refused = 0;
  let closed = 0;
  const sockets = Array.from({ length: count }, () => {
    const socket = connect({ host: "127.0.0.1", port, localAddress });
    let answer = "";
    socket.on("data", (data) => {
      answer += data.toString("latin1");
      if (answer.startsWith("HTTP/1.1 503 ") && !socket.refused) {
        socket.refused = true;
        refused++;
      }
    });
    socket.on("error", () => {});
    socket.on("close", () => closed++);
    return socket;
  });
  return {
    refused: () => refused,
    open: () => count - closed,
    close: () => sockets.forEach((socket) => socket.destroy()),
  };
}

// Uploads one photo from the page and answers how long it took, in milliseconds.
async function timedUpload(page, name) {
  await page.setInputFiles("#fileInput", [photo(name, 2 * 1024 * 1024)]);
  const start = Date.now();
  await page.click("#uploadBtn");
  await waitForIdle(page);
  const took = Date.now() - start;
  assert.equal(
    (await statusLine(page)).text,
    "✅ Successfully uploaded 1 photo! Check your Velmora app to view them.",
    name,
  );
  return took;
}

test("one host holding 200 idle connections keeps no phone from uploading", async () => {
  await withRealPage(async ({ page, server }) => {
    const port = Number(new URL(server.url).port);
    const alone = await timedUpload(page, "alone.png");
    const flood = idleSockets(port, 200, "127.0.0.2");
    await until(
      "all but a few of the host's connections refused",
      () => flood.refused() + flood.open() === 200 && flood.open() <= 8,
    );
    const beside = await timedUpload(page, "beside.png");
    console.log(
      `# one upload alone: ${alone} ms; beside 200 idle connections of one host: ${beside} ms; ` +
        `${flood.refused()} of them refused at once, ${flood.open()} held`,
    );
    flood.close();
    assert.deepEqual(
      server.events
        .filter((event) => event.event === "file-uploaded")
        .map((event) => event.payload.filename),
      ["alone.png", "beside.png"],
    );
  });
});

// A server that answers each upload as its file name asks: "status-413.png" with 413, "drop.png" by
// dropping the connection, "slow.png" after a pause, "hold.png" once the test releases it;
// anything else succeeds.
async function startScriptedServer() {
  const page = readFileSync(PAGE_SOURCE);
  const uploads = [];
  const held = [];
  const server = createServer((request, response) => {
    const path = new URL(request.url, "http://scripted").pathname;
    if (request.method === "GET" && path === "/") {
      // A fresh connection for every request, so that the browser's own resend of a request on a
      // reused connection never adds an attempt.
      response.writeHead(200, {
        "content-type": "text/html; charset=utf-8",
        connection: "close",
      });
      response.end(page);
      return;
    }
    if (request.method !== "POST" || path !== "/upload") {
      response.writeHead(404, { connection: "close" });
      response.end();
      return;
    }
    const chunks = [];
    request.on("data", (chunk) => chunks.push(chunk));
    request.on("end", () => {
      const body = Buffer.concat(chunks).toString("latin1");
      const name = /filename="([^"]*)"/.exec(body)?.[1] ?? "";
      uploads.push(name);
      const status = /^status-(\d+)/.exec(name);
      if (name.startsWith("drop")) {
        request.socket.destroy();
      } else if (status) {
        response.writeHead(Number(status[1]), { connection: "close" });
        response.end();
      } else {
        const succeed = () => {
          response.writeHead(200, {
            "content-type": "application/json",
            connection: "close",
          });
          response.end(JSON.stringify({ success: true }));
        };
        if (name.startsWith("hold")) held.push(succeed);
        else setTimeout(succeed, name.startsWith("slow") ? 1500 : 0);
      }
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}`,
    uploads,
    release: () => held.splice(0).forEach((succeed) => succeed()),
    stop: () => {
      held.splice(0).forEach((succeed) => succeed());
      return new Promise((resolve) => server.close(resolve));
    },
  };
}

// A phone page on a scripted server of its own, closed after `run`.
async function withScriptedPage(run, options) {
  const server = await startScriptedServer();
  try {
    const { context, page } = await phonePage(server.url, options);
    await run({ context, page, server });
    await context.close();
  } finally {
    await server.stop();
  }
}

const RED = "rgb(220, 53, 69)";
const GREEN = "rgb(40, 167, 69)";

test("every row of the status table, with retries for 408 and 500 and above", async () => {
  await withScriptedPage(async ({ context, page, server }) => {
    const names = [
      "status-413.png",
      "status-400.png",
      "status-408.png",
      "status-500.png",
      "status-503.png",
      "status-418.png",
    ];
    await page.setInputFiles(
      "#fileInput",
      names.map((name) => photo(name)),
    );
    await page.click("#uploadBtn");
    await waitForIdle(page);
    assert.deepEqual(await items(page), [
      {
        name: names[0],
        status: "File Too Large ✗",
        color: RED,
        tooltip: "File exceeds 20MB limit",
      },
      {
        name: names[1],
        status: "Invalid File ✗",
        color: RED,
        tooltip: "File format not supported or corrupted",
      },
      {
        name: names[2],
        status: "Upload Timeout ✗",
        color: RED,
        tooltip: "Upload took too long, please try again",
      },
      {
        name: names[3],
        status: "Server Error ✗",
        color: RED,
        tooltip: "Server encountered an error",
      },
      {
        name: names[4],
        status: "Service Unavailable ✗",
        color: RED,
        tooltip: "Server is temporarily unavailable",
      },
      {
        name: names[5],
        status: "Upload Failed ✗ (418)",
        color: RED,
        tooltip: "Unknown error occurred",
      },
    ]);
    const retried = ["Ready", "Retrying... (1/2)", "Retrying... (2/2)"];
    const seen = await page.evaluate(() => window.seenStatuses);
    assert.deepEqual(seen[2], [...retried, "Upload Timeout ✗"]);
    assert.deepEqual(seen[3], [...retried, "Server Error ✗"]);
    assert.deepEqual(seen[0], ["Ready", "File Too Large ✗"]);
    const thrice = (name) => [name, name, name];
    assert.deepEqual(server.uploads, [
      names[0],
      names[1],
      ...thrice(names[2]),
      ...thrice(names[3]),
      ...thrice(names[4]),
      names[5],
    ]);
    assert.deepEqual(await statusLine(page), {
      text: "❌ Upload failed completely. Please check your internet connection and try again.",
      style: "error",
      shown: true,
    });
    assert.equal((await items(page)).length, 6, "the list keeps its items");
    assert.equal(
      await buttonText(page),
      "Upload 6 Photos",
      "the selection can be sent again",
    );
  });
});

test("a refused file among good ones gives the partial-success summary", async () => {
  await withScriptedPage(async ({ context, page, server }) => {
    await page.setInputFiles("#fileInput", [
      photo("a.png"),
      photo("status-413.png"),
      photo("c.png"),
    ]);
    await page.click("#uploadBtn");
    await waitForIdle(page);
    assert.deepEqual(await statusLine(page), {
      text: "⚠️ Partial success: 2 photos uploaded, 1 failed. Check individual file status for details.",
      style: "success",
      shown: true,
    });
    assert.deepEqual(
      (await items(page)).map((item) => [item.status, item.color]),
      [
        ["Uploaded ✓", GREEN],
        ["File Too Large ✗", RED],
        ["Uploaded ✓", GREEN],
      ],
    );
  });
});

test("dropped connections are retried after 1 and 2 seconds, then reported", async () => {
  await withScriptedPage(async ({ context, page, server }) => {
    const logs = [];
    page.on("console", (message) => logs.push(message.text()));
    await page.setInputFiles("#fileInput", [photo("drop.png")]);
    await page.click("#uploadBtn");
    await waitForIdle(page);
    const [item] = await items(page);
    assert.equal(item.status, "Connection Failed ✗");
    assert.equal(
      item.tooltip,
      "Cannot connect to server. Please check if the app is running and try again.",
    );
    assert.deepEqual(server.uploads, ["drop.png", "drop.png", "drop.png"]);
    assert.deepEqual(
      logs.filter((line) => line.startsWith("Waiting")),
      ["Waiting 1000ms before retry...", "Waiting 2000ms before retry..."],
    );
    assert.ok(logs.includes("Uploading file: drop.png (0.00MB) - Attempt 3"));
  });
});

test("thrown errors follow the error table", async () => {
  await withScriptedPage(async ({ context, page, server }) => {
    // Messages other browsers give; the page's own fetch is replaced to throw them.
    await page.evaluate(() => {
      const errors = {
        "timeout.png": () => new TypeError("Request timeout"),
        "networkerror.png": () =>
          new TypeError("NetworkError when attempting to fetch resource."),
        "loadfailed.png": () => new TypeError("Load failed"),
        "plain.png": () => new RangeError(""),
        "named.png": () => new SyntaxError("Unexpected token"),
      };
      window.fetch = async (url, options) => {
        throw errors[options.body.get("file").name]();
      };
    });
    await page.setInputFiles("#fileInput", [
      photo("timeout.png"),
      photo("networkerror.png"),
      photo("loadfailed.png"),
      photo("plain.png"),
      photo("named.png"),
    ]);
    await page.click("#uploadBtn");
    await waitForIdle(page);
    assert.deepEqual(
      (await items(page)).map((item) => [item.status, item.tooltip]),
      [
        [
          "Connection Timeout ✗",
          "Upload took too long. Please try again with a smaller file or better connection.",
        ],
        [
          "Network Error ✗",
          "Network connection failed. Please check your internet connection.",
        ],
        ["Server Error ✗", "Server encountered an error. Please try again."],
        ["Upload Error ✗", "An unexpected error occurred during upload."],
        ["Upload Error ✗", "SyntaxError: Unexpected token"],
      ],
    );
    const seen = await page.evaluate(() => window.seenStatuses);
    assert.deepEqual(seen[0], [
      "Ready",
      "Retrying... (1/2)",
      "Retrying... (2/2)",
      "Connection Timeout ✗",
    ]);
    assert.deepEqual(
      seen[3],
      ["Ready", "Upload Error ✗"],
      "not a network failure: no retry",
    );
  });
});

test("offline: the attempt fails at once without a retry", async () => {
  await withScriptedPage(async ({ context, page, server }) => {
    await page.setInputFiles("#fileInput", [photo("a.png")]);
    await context.setOffline(true);
    await page.click("#uploadBtn");
    await waitForIdle(page);
    const [item] = await items(page);
    assert.equal(item.status, "Upload Error ✗");
    assert.equal(item.tooltip, "Error: No internet connection");
    assert.deepEqual(server.uploads, []);
  });
});

test("during a slow upload the button cancels, and the area ignores taps", async () => {
  await withScriptedPage(async ({ context, page, server }) => {
    await page.setInputFiles("#fileInput", [photo("slow.png")]);
    await page.click("#uploadBtn");
    await page.waitForFunction(
      () =>
        document.getElementById("uploadBtn").textContent === "Cancel Upload",
    );
    assert.equal(
      await page.textContent("#uploadText"),
      "Uploading... Please wait",
    );
    await page.waitForFunction(
      () =>
        getComputedStyle(document.getElementById("uploadArea")).opacity ===
        "0.6",
    );
    assert.equal(await page.isVisible("#progressBar"), true);
    await waitForIdle(page);
    assert.equal(
      (await statusLine(page)).text,
      "✅ Successfully uploaded 1 photo! Check your Velmora app to view them.",
    );
  });
});

test("cancel during the wait before a retry sends nothing more", async () => {
  await withScriptedPage(async ({ context, page, server }) => {
    await page.setInputFiles("#fileInput", [
      photo("status-500.png"),
      photo("b.png"),
    ]);
    await page.click("#uploadBtn");
    await page.waitForFunction(
      () =>
        document.querySelector("#fileList .file-status")?.textContent ===
        "Retrying... (1/2)",
    );
    await page.click("#uploadBtn");
    assert.deepEqual(await statusLine(page), {
      text: "❌ Upload cancelled by user",
      style: "error",
      shown: true,
    });
    assert.deepEqual(await items(page), []);
    assert.equal(await buttonText(page), "Select Photos to Upload");
    assert.equal(await page.isVisible("#progressBar"), false);
    // The run ends after its wait, without another request, and says so once more.
    await page.waitForFunction(() => window.seenStatuses !== undefined);
    await new Promise((resolve) => setTimeout(resolve, 1500));
    assert.deepEqual(server.uploads, ["status-500.png"]);
    assert.equal((await statusLine(page)).text, "❌ Upload cancelled by user");
  });
});

// Waits for `condition` in this process, with a generous deadline.
async function until(what, condition) {
  const deadline = Date.now() + 60000;
  while (!condition()) {
    if (Date.now() > deadline) throw new Error(`gave up waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

test("a cancelled run that wakes after a new one began leaves the new run alone", async () => {
  await withScriptedPage(
    async ({ page, server }) => {
      // From here the page's timers move only with runFor; its requests go out at once.
      await page.clock.pauseAt(Date.now() + 60000);
      await page.setInputFiles("#fileInput", [photo("status-500.png")]);
      await page.click("#uploadBtn");
      await page.waitForFunction(
        () =>
          document.querySelector("#fileList .file-status")?.textContent ===
          "Retrying... (1/2)",
      );
      await page.click("#uploadBtn");
      await page.setInputFiles("#fileInput", [photo("hold.png")]);
      await page.click("#uploadBtn");
      await until("the new run's request", () =>
        server.uploads.includes("hold.png"),
      );
      // The cancelled run's wait ends while the new run's request is still unanswered.
      await page.clock.runFor(1000);
      assert.equal(await buttonText(page), "Cancel Upload");
      assert.equal(
        await page.textContent("#uploadText"),
        "Uploading... Please wait",
      );
      assert.deepEqual(
        (await items(page)).map((item) => item.status),
        ["Ready"],
      );
      server.release();
      await waitForIdle(page);
      assert.equal(
        (await statusLine(page)).text,
        "✅ Successfully uploaded 1 photo! Check your Velmora app to view them.",
      );
      await page.clock.runFor(10000);
      assert.deepEqual(server.uploads, ["status-500.png", "hold.png"]);
    },
    { fakeClock: true },
  );
});

test("dragging files over the area marks it, and a drop hands them over", async () => {
  await withScriptedPage(async ({ page }) => {
    const marks = await page.evaluate(() => {
      const area = document.getElementById("uploadArea");
      const transfer = new DataTransfer();
      transfer.items.add(
        new File(["abc"], "dropped.webp", { type: "image/webp" }),
      );
      transfer.items.add(new File([""], "blank.png", { type: "image/png" }));
      const fire = (type) => {
        area.dispatchEvent(
          new DragEvent(type, {
            dataTransfer: transfer,
            bubbles: true,
            cancelable: true,
          }),
        );
        return area.classList.contains("dragover");
      };
      return [
        fire("dragover"),
        fire("dragleave"),
        fire("dragover"),
        fire("drop"),
      ];
    });
    assert.deepEqual(marks, [true, false, true, false]);
    assert.deepEqual(
      (await items(page)).map((item) => [item.name, item.status]),
      [["dropped.webp", "Ready"]],
    );
    assert.equal(
      (await statusLine(page)).text,
      "❌ blank.png: Empty file detected. Please select a valid image file.",
    );
    assert.equal(await buttonText(page), "Upload 1 Photo");
  });
});

test("the status line hides 5 s after a message, by that message's own timer", async () => {
  await withScriptedPage(
    async ({ page }) => {
      const shown = async () => (await statusLine(page)).shown;
      // The installed clock runs on its own until paused; from here only runFor moves it.
      await page.clock.pauseAt(Date.now() + 60000);
      await page.setInputFiles("#fileInput", [
        photo("first.txt", 10, "text/plain"),
      ]);
      await page.clock.runFor(4999);
      assert.equal(await shown(), true);
      await page.clock.runFor(1);
      assert.equal(await shown(), false);

      await page.setInputFiles("#fileInput", [
        photo("early.txt", 10, "text/plain"),
      ]);
      await page.clock.runFor(3000);
      await page.setInputFiles("#fileInput", [
        photo("late.txt", 10, "text/plain"),
      ]);
      assert.equal(
        (await statusLine(page)).text,
        "❌ late.txt: Unsupported file format. Please select JPEG, PNG, GIF, BMP, WebP, or TIFF images.",
      );
      await page.clock.runFor(1999);
      assert.equal(await shown(), true);
      // The earlier message's timer is never cancelled and hides the later one early.
      await page.clock.runFor(1);
      assert.equal(await shown(), false);
    },
    { fakeClock: true },
  );
});
