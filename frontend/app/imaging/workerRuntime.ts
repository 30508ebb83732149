// The worker's own copy of the image runtime, loaded once on the first message.
import type { CV, RuntimeModule } from "./cv";

const workerGlobal = globalThis as { cv?: CV };
let runtimeLoad: Promise<CV> | null = null;

export function loadWorkerRuntime(
  importRuntime: () => Promise<RuntimeModule> = () =>
    import("./openCvRuntime") as unknown as Promise<RuntimeModule>,
): Promise<CV> {
  if (workerGlobal.cv) return Promise.resolve(workerGlobal.cv);
  if (!runtimeLoad) {
    runtimeLoad = importRuntime()
      .then((module) => module.default)
      .then((runtime) => {
        workerGlobal.cv = runtime;
        return runtime;
      });
  }
  return runtimeLoad;
}
