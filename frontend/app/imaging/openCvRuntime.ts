// The image runtime's module, re-exported from a module of our own: the package's own namespace
// carries the runtime promise's members, so importing it directly would be mistaken for a
// promise. Its default export settles to the runtime once the WebAssembly part is ready.
import * as openCv from "@techstark/opencv-js";
import type { CV } from "./cv";

const runtime = (openCv as unknown as { default: PromiseLike<CV> }).default;

export default runtime;

// The compiled WebAssembly module, which the page hands to the workers it starts; only the
// built application's runtime provides it.
const built = openCv as unknown as {
  compiledWasm?: () => WebAssembly.Module | null;
};
export const compiledWasm = (): WebAssembly.Module | null =>
  built.compiledWasm?.() ?? null;
