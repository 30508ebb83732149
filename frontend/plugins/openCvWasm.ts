// Build step for the image runtime's package. Its single file carries the WebAssembly binary as a
// base64 data URL: the page would fetch 11 MB of script text, parse it, decode the text into bytes
// and only then compile. The web view receives a file from the shell in 8 KiB pieces, each one a
// message between its processes, so the byte count sets the transfer time. The build therefore
// moves the binary into a gzip-compressed asset of its own (about 3 MB instead of 11 MB) that the
// runtime inflates and compiles with streaming instantiation while it is still arriving. The
// module is then an ES module whose default export settles to the runtime once it is
// initialised, like the package's own export.
import { gzipSync } from "node:zlib";
import type { Plugin } from "vite";

const PACKAGE_FILE = /[\\/]@techstark[\\/]opencv-js[\\/]dist[\\/]opencv\.js$/;
const DATA_URL = /"data:application\/octet-stream;base64,([A-Za-z0-9+/=]+)"/;
// The package wraps its runtime factory (`var cv = (() => {...})();`) in a UMD header and footer.
const FACTORY_START = "var cv = (() => {";
const FACTORY_END = "})();\nif (typeof exports === 'object'";

// The factory's source without the UMD wrapper, its binary replaced by `wasmUrl`.
export function runtimeFactorySource(code: string): {
  factory: string;
  wasm: Buffer;
} {
  const start = code.indexOf(FACTORY_START);
  const end = code.indexOf(FACTORY_END, start);
  const embedded = DATA_URL.exec(code);
  if (start < 0 || end < 0 || !embedded) {
    throw new Error(
      "the image runtime's package no longer has the expected layout",
    );
  }
  const factory = code
    .slice(start, end + "})();".length)
    .replace(embedded[0], "wasmUrl");
  return { factory, wasm: Buffer.from(embedded[1], "base64") };
}

// Runs the factory with a hook that compiles the binary from its own file, or instantiates the
// module that a worker's page compiled before and handed over as `openCvCompiledWasm`; a failed
// fetch or compilation rejects the export instead of leaving it pending. `compiledWasm` gives
// the compiled module once the runtime stands, for the workers the page starts.
export function runtimeModuleSource(factory: string, wasmUrl: string): string {
  return `const wasmUrl = ${wasmUrl};
${factory}
async function inflatedWasm() {
  const response = await fetch(wasmUrl);
  if (!response.ok) throw new Error(wasmUrl + ": status " + response.status);
  return new Response(response.body.pipeThrough(new DecompressionStream("gzip")), {
    headers: { "Content-Type": "application/wasm" },
  });
}
let failInstantiation;
const instantiationFailed = new Promise((_, reject) => {
  failInstantiation = reject;
});
let compiled = null;
export function compiledWasm() {
  return compiled;
}
function instantiated(imports) {
  const given = globalThis.openCvCompiledWasm;
  if (!(given instanceof WebAssembly.Module))
    return WebAssembly.instantiateStreaming(inflatedWasm(), imports);
  return WebAssembly.instantiate(given, imports).then((instance) => ({
    instance,
    module: given,
  }));
}
function instantiateWasm(imports, receiveInstance) {
  instantiated(imports).then((result) => {
    compiled = result.module;
    receiveInstance(result.instance, result.module);
  }, failInstantiation);
  return {};
}
export default Promise.race([cv({ instantiateWasm }), instantiationFailed]);
`;
}

export function openCvWasm(): Plugin {
  return {
    name: "velmora-opencv-wasm",
    apply: "build",
    transform(code, id) {
      if (!PACKAGE_FILE.test(id)) return null;
      const { factory, wasm } = runtimeFactorySource(code);
      const reference = this.emitFile({
        type: "asset",
        name: "opencv.wasm.gz",
        source: gzipSync(wasm, { level: 9 }),
      });
      return {
        code: runtimeModuleSource(
          factory,
          `import.meta.ROLLUP_FILE_URL_${reference}`,
        ),
        map: null,
      };
    },
  };
}
