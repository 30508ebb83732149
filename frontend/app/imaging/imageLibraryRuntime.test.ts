// @vitest-environment node
import { expect, it } from "vitest";
import {
  ensureImageLibraryLoaded,
  getImageLibrary,
  isImageLibraryAvailable,
} from "./imageLibrary";

it("loads the real runtime, which passes the core check", async () => {
  expect(isImageLibraryAvailable()).toBe(false);
  await ensureImageLibraryLoaded();
  expect(isImageLibraryAvailable()).toBe(true);
  const cv = getImageLibrary();
  expect(typeof cv.imread).toBe("function");
  const mat = new cv.Mat(2, 3, cv.CV_8UC4);
  expect([mat.cols, mat.rows, mat.channels()]).toEqual([3, 2, 4]);
  mat.delete();
}, 120_000);
