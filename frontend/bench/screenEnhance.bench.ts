// @vitest-environment node
// Auto Enhance of a 12 MP photo in the editor: the whole picture enhanced, as before; the plan,
// which the editor makes on the whole picture once it has shown it; and the plan carried out at
// the screen's size, which is what pressing Auto Enhance does.
import { afterAll, beforeAll, bench, describe } from "vitest";
import type { CV, Mat } from "../app/imaging/cv";
import { enhanceForScreen } from "../app/imaging/screenEnhance";
import { realRuntime } from "../app/imaging/testImages";
import {
  DEFAULT_AUTO_ENHANCE_OPTIONS,
  enhanceColours,
  planEnhancement,
  type EnhancementPlan,
} from "../app/imaging/toneEnhance";
import { syntheticPhoto } from "./photos";

let cv: CV;
let photo: Mat;
let plan: EnhancementPlan;
const once = { iterations: 5, warmupIterations: 1, time: 0, warmupTime: 0 };
const options = DEFAULT_AUTO_ENHANCE_OPTIONS;

beforeAll(async () => {
  cv = await realRuntime();
  photo = syntheticPhoto(cv, 4000, 3000);
  plan = planEnhancement(cv, photo, options);
}, 300_000);
afterAll(() => photo.delete());

describe("Auto Enhance of a 12 MP photo", () => {
  bench(
    "whole picture",
    () => enhanceColours(cv, photo, options).delete(),
    once,
  );
  bench("plan alone", () => void planEnhancement(cv, photo, options), once);
  for (const side of [1280, 1920, 3840]) {
    bench(
      `planned, for a ${side} px screen`,
      () => enhanceForScreen(cv, photo, side, options, plan).delete(),
      once,
    );
  }
});
