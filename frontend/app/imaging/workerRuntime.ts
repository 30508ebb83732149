// The worker's own copy of the image runtime, loaded once on the first message: from the
// module the page compiled when it hands one over, else compiled here.
import type { CV, RuntimeModule } from "./cv";

const workerGlobal = globalThis as {
  cv?: CV;
  openCvCompiledWasm?: WebAssembly.Module;
};
let runtimeLoad: Promise<CV> | null = null;

export function loadWorkerRuntime(
  importRuntime: () => Promise<RuntimeModule> = () =>
    import("./openCvRuntime") as unknown as Promise<RuntimeModule>,
  compiled: WebAssembly.Module | null = null,
): Promise<CV> {
  if (workerGlobal.cv) return Promise.resolve(workerGlobal.cv);
  if (!runtimeLoad) {
    if (compiled) workerGlobal.openCvCompiledWasm = compiled;
    runtimeLoad = importRuntime()
      .then((module) => module.default)
      .then((runtime) => {
        workerGlobal.cv = runtime;
        return runtime;
      });
  }
  return runtimeLoad;
}
