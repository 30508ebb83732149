// Test support: counts the Mats made through the runtime while it is installed, so that tests
// can tell which are still alive. Tracked are Mats built with `new cv.Mat(...)` and those made
// by `clone`, `mat_clone` and `roi`; the runtime is published as the page's global `cv`
// meanwhile.
import type { CV, Mat } from "../imaging/cv";

export interface MatTracker {
  // The runtime as published: Mats made through it are tracked.
  cv: CV;
  // Tracked Mats that are not deleted.
  live: () => Mat[];
  // How many tracked Mats other than those given are not deleted.
  othersAlive: (...kept: Mat[]) => number;
  // Forgets every Mat tracked so far.
  reset: () => void;
  uninstall: () => void;
}

type MatMethod = (this: Mat, ...args: unknown[]) => Mat;

export function trackMats(runtime: CV): MatTracker {
  const made = new Set<Mat>();
  const track = (mat: Mat) => (made.add(mat), mat);
  const prototype = runtime.Mat.prototype as unknown as Record<
    string,
    MatMethod
  >;
  const originals = {
    clone: prototype.clone,
    mat_clone: prototype.mat_clone,
    roi: prototype.roi,
  };
  for (const [name, method] of Object.entries(originals)) {
    prototype[name] = function (this: Mat, ...args: unknown[]) {
      return track(method.apply(this, args));
    };
  }
  const MatType = new Proxy(runtime.Mat, {
    construct: (target, args) => track(Reflect.construct(target, args) as Mat),
  });
  const global = globalThis as { cv?: CV };
  const previous = global.cv;
  const cv = Object.create(runtime, { Mat: { value: MatType } }) as CV;
  global.cv = cv;
  return {
    cv,
    live: () => [...made].filter((mat) => !mat.isDeleted()),
    othersAlive: (...kept) =>
      [...made].filter((mat) => !mat.isDeleted() && !kept.includes(mat)).length,
    reset: () => made.clear(),
    uninstall: () => {
      Object.assign(prototype, originals);
      global.cv = previous;
    },
  };
}
