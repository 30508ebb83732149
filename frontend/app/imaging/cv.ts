// The OpenCV runtime's types, and the small helpers every image module shares.
import type * as OpenCv from "@techstark/opencv-js";

export type CV = typeof OpenCv;
export type Mat = OpenCv.Mat;

// The module that holds the runtime: its default export settles to the runtime once the
// WebAssembly part is ready.
export interface RuntimeModule {
  default: PromiseLike<CV> | CV;
  // The runtime's compiled WebAssembly module once it stands, where the build provides it.
  compiledWasm?: () => WebAssembly.Module | null;
}

// Deletes every Mat given, skipping ones that are absent or already deleted.
export function release(...mats: (Mat | null | undefined)[]): void {
  for (const mat of mats) {
    if (mat && !mat.isDeleted()) mat.delete();
  }
}

// Runs work with a list of temporaries that are deleted afterwards, whatever the outcome.
export function withTemps<T>(work: (temps: Mat[]) => T): T {
  const temps: Mat[] = [];
  try {
    return work(temps);
  } finally {
    release(...temps);
  }
}

// OpenCV's C++ exceptions reach JavaScript as numbers; turn them into readable errors.
export function cvError(cv: CV, thrown: unknown): unknown {
  if (typeof thrown !== "number") return thrown;
  try {
    const text = cv.exceptionFromPtr(thrown)?.msg;
    return new Error(typeof text === "string" ? text : String(thrown));
  } catch {
    return new Error(`OpenCV error ${thrown}`);
  }
}

export function isMat(value: unknown): value is Mat {
  return (
    typeof value === "object" &&
    value !== null &&
    typeof (value as { cols?: unknown }).cols === "number"
  );
}
