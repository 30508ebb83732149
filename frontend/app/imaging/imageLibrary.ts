// Loads the page thread's copy of the image runtime once per page, within a time limit, and
// publishes it as the global `cv`.
import type { CV, RuntimeModule } from "./cv";

export const IMAGE_LIBRARY_TIMEOUT_MS = 30_000;

// The page's global `cv`: the runtime object, once loaded.
const pageGlobal = globalThis as { cv?: CV };

let loaded = false;
let loadPromise: Promise<void> | null = null;
let runtimeModule: RuntimeModule | null = null;

function importRuntime(): Promise<RuntimeModule> {
  return import("./openCvRuntime") as unknown as Promise<RuntimeModule>;
}

function passesCoreCheck(runtime: unknown): boolean {
  const candidate = runtime as Partial<CV> | null | undefined;
  return (
    typeof candidate?.imread === "function" &&
    typeof candidate?.Mat === "function"
  );
}

async function importAndPublish(): Promise<void> {
  let runtime: CV;
  try {
    runtimeModule = await importRuntime();
    runtime = await runtimeModule.default;
  } catch (error) {
    console.warn(
      "Failed to import OpenCV directly, trying alternative method:",
      error,
    );
    throw new Error("Image Library not available through any method");
  }
  pageGlobal.cv = runtime;
  if (!passesCoreCheck(runtime)) {
    throw new Error(
      "Image Library core functions are not available after initialization",
    );
  }
  loaded = true;
}

function startLoad(): Promise<void> {
  return new Promise<void>((resolve, reject) => {
    const timer = setTimeout(
      () => reject(new Error("Image Library loading timeout")),
      IMAGE_LIBRARY_TIMEOUT_MS,
    );
    importAndPublish()
      .then(resolve, (error: unknown) => {
        console.error("Failed to load Image Library:", error);
        reject(error);
      })
      .finally(() => clearTimeout(timer));
  });
}

export function loadImageLibrary(): Promise<void> {
  if (loaded) return Promise.resolve();
  if (!loadPromise) loadPromise = startLoad();
  return loadPromise;
}

export function ensureImageLibraryLoaded(): Promise<void> {
  return loadImageLibrary();
}

export function isImageLibraryAvailable(): boolean {
  try {
    if (!passesCoreCheck(pageGlobal.cv)) return false;
    loaded = true;
    return true;
  } catch {
    return false;
  }
}

export function getImageLibrary(): CV {
  return pageGlobal.cv as CV;
}

// The page's compiled runtime, once it stands: a worker given it instantiates it at once, and
// shares the code the engine has already optimised, instead of compiling its own.
export function compiledImageLibrary(): WebAssembly.Module | null {
  return runtimeModule?.compiledWasm?.() ?? null;
}
