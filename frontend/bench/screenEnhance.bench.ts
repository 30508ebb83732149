// @vitest-environment node
// Auto Enhance of a 12 MP photo in the editor: the whole picture enhanced, as before, and the
// plan made on the whole picture but carried out at the screen's size.
import { afterAll, beforeAll, bench, describe } from "vitest";
import type { CV, Mat } from "../app/imaging/cv";
import { enhanceForScreen } from "../app/imaging/screenEnhance";
import { realRuntime } from "../app/imaging/testImages";
import {
  DEFAULT_AUTO_ENHANCE_OPTIONS,
  enhanceColours,
  planEnhancement,
} from "../app/imaging/toneEnhance";
import { syntheticPhoto } from "./photos";

let cv: CV;
let photo: Mat;
const once = { iterations: 5, warmupIterations: 1, time: 0, warmupTime: 0 };
const options = DEFAULT_AUTO_ENHANCE_OPTIONS;

beforeAll(async () => {
  cv = await realRuntime();
  photo = syntheticPhoto(cv, 4000, 3000);
}, 300_000);
afterAll(() => photo.delete());

describe("Auto Enhance of a 12 MP photo", () => {
  bench(
    "whole picture",
    () => enhanceColours(cv, photo, options).delete(),
    once,
  );
  bench("plan alone", () => void planEnhancement(cv, photo, options), once);
  bench(
    "at 1920 px",
    () => enhanceForScreen(cv, photo, 1920, options).delete(),
    once,
  );
  bench(
    "at 3840 px",
    () => enhanceForScreen(cv, photo, 3840, options).delete(),
    once,
  );
});
