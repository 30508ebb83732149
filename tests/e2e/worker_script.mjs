// The served path of the print worker's script in the front-end build that the binary embeds.
import assert from "node:assert/strict";
import { existsSync, readdirSync } from "node:fs";
import { dirname, join } from "node:path";
import { APP } from "./harness.mjs";

export function requireWorkerScript() {
  const assets = join(dirname(APP), "src", "config", "dist", "assets");
  const name = existsSync(assets)
    ? readdirSync(assets).find((file) => /^opencv-worker-.*\.js$/.test(file))
    : undefined;
  assert.ok(name, "the build embeds no image worker script");
  return `/assets/${name}`;
}
