// @vitest-environment node
// The build step on the real package: the module it writes must still settle to a working
// runtime, now compiled from the separate compressed binary, and must fail when that file fails.
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { gzipSync } from "node:zlib";
import { afterAll, afterEach, describe, expect, it, vi } from "vitest";
import { runtimeFactorySource, runtimeModuleSource } from "./openCvWasm";

const require = createRequire(import.meta.url);
const packageCode = readFileSync(
  require.resolve("@techstark/opencv-js"),
  "utf8",
);
const { factory, wasm } = runtimeFactorySource(packageCode);
const WASM_URL = "velmora-test://assets/opencv.wasm.gz";
const folder = mkdtempSync(join(tmpdir(), "velmora-opencv-module-"));

// Writes the generated module where Node can import it; in Node the factory's own start-up
// reaches for `require`, which the page's bundle supplies and a bare ES module lacks.
function writeModule(name: string): string {
  const file = join(folder, name);
  writeFileSync(
    file,
    `import { createRequire } from "node:module";
const require = createRequire(import.meta.url);
${runtimeModuleSource(factory, JSON.stringify(WASM_URL))}`,
  );
  return pathToFileURL(file).href;
}

function serveWasm(response: () => Response) {
  const fetch = vi.fn(async (url: string) => {
    if (url !== WASM_URL) throw new Error(`unexpected fetch of ${url}`);
    return response();
  });
  vi.stubGlobal("fetch", fetch);
  return fetch;
}

afterEach(() => vi.unstubAllGlobals());
afterAll(() => rmSync(folder, { recursive: true, force: true }));

describe("the image runtime's build step", () => {
  it("takes the binary out of the script and keeps the factory", () => {
    expect(WebAssembly.validate(new Uint8Array(wasm))).toBe(true);
    expect(factory.length).toBeLessThan(packageCode.length / 50);
    expect(factory).toContain("instantiateWasm");
  });

  it("settles to a working runtime compiled from the compressed binary", async () => {
    const fetch = serveWasm(() => new Response(new Uint8Array(gzipSync(wasm))));
    const module = await import(writeModule("working.mjs"));
    const runtime = await module.default;
    expect(fetch).toHaveBeenCalledTimes(1);
    expect(module.compiledWasm()).toBeInstanceOf(WebAssembly.Module);
    expect(typeof runtime.imread).toBe("function");
    const mat = new runtime.Mat(2, 3, runtime.CV_8UC4);
    expect([mat.cols, mat.rows, mat.channels()]).toEqual([3, 2, 4]);
    mat.delete();
  }, 120_000);

  it("instantiates a module handed over as compiled, without fetching the binary", async () => {
    const fetch = serveWasm(() => new Response(null, { status: 404 }));
    const given = await WebAssembly.compile(new Uint8Array(wasm));
    vi.stubGlobal("openCvCompiledWasm", given);
    const module = await import(writeModule("handed.mjs"));
    const runtime = await module.default;
    expect(fetch).not.toHaveBeenCalled();
    expect(module.compiledWasm()).toBe(given);
    const mat = new runtime.Mat(1, 1, runtime.CV_8UC1);
    expect(mat.rows).toBe(1);
    mat.delete();
  }, 120_000);

  it("rejects, rather than staying pending, when the binary cannot be fetched", async () => {
    serveWasm(() => new Response(null, { status: 404 }));
    const module = await import(writeModule("missing.mjs"));
    await expect(module.default).rejects.toThrow("status 404");
  });
});
