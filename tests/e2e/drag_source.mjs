// Real drags between two X clients: the tests' drag source (drag_source/drag_source.cpp) offers
// files, and synthesized pointer events carry them onto a window.
//
// The recipe that holds with XTest events:
// - The press and the first moves stay inside the source, beyond GTK's drag threshold, so that the
//   source starts its drag (and takes the pointer grab) before the pointer leaves its window.
// - The pointer then travels in steps: each step is one motion event, and the source sends the
//   target one position message at a time, the next only after the target's status reply.
// - The button goes up only after the page has seen the drag over its window (the caller waits
//   for that): the source drops only if the target has accepted by then, and cancels otherwise.
// No window manager is needed: the source's window stays where it asks to be, clear of the
// application's centred main window.
import { spawn } from "node:child_process";
import { waitFor, xdotool } from "./harness.mjs";

export const DRAG_SOURCE = process.env.VELMORA_DRAG_SOURCE;
if (!DRAG_SOURCE)
  throw new Error("VELMORA_DRAG_SOURCE must name the tests' drag source");

// Starts the drag source for `paths`; resolves once its window is on screen.
export async function startDragSource(x, env, paths) {
  const child = spawn(DRAG_SOURCE, paths, {
    env: { ...env, DISPLAY: x.display },
    stdio: ["ignore", "pipe", "pipe"],
  });
  let output = "";
  child.stdout.on("data", (chunk) => (output += chunk));
  child.stderr.on("data", (chunk) => (output += chunk));
  const lines = () => output.split("\n");
  const ready = await waitFor("the drag source's window", () => {
    if (child.exitCode !== null)
      throw new Error(`the drag source ended early:\n${output}`);
    const line = lines().find((l) => l.startsWith("ready "));
    return line?.split(" ").slice(1).map(Number);
  });
  const [left, top, width, height] = ready;
  return {
    centre: [left + Math.round(width / 2), top + Math.round(height / 2)],
    output: () => output,
    // The URIs the source hands over, as it wrote them.
    offered: () =>
      lines()
        .filter((l) => l.startsWith("offers "))
        .map((l) => l.slice("offers ".length)),
    // How many times the line `fact` was printed ("data", "end").
    count: (fact) => lines().filter((l) => l === fact).length,
    async stop() {
      if (child.exitCode === null) {
        child.kill();
        await new Promise((done) => child.once("exit", done));
      }
    },
  };
}

const point = ([px, py]) => [String(Math.round(px)), String(Math.round(py))];

// Presses on the source and starts its drag.
export async function pressAndStartDrag(x, source) {
  const [cx, cy] = source.centre;
  await xdotool(x, ["mousemove", ...point([cx, cy]), "mousedown", "1"]);
  for (const dx of [4, 12, 20])
    await xdotool(x, ["mousemove", ...point([cx + dx, cy])]);
}

// Moves the pointer to `to` in `steps` equal motion events.
export async function moveInSteps(x, from, to, steps = 12) {
  for (let step = 1; step <= steps; step += 1) {
    const t = step / steps;
    await xdotool(x, [
      "mousemove",
      ...point([
        from[0] + (to[0] - from[0]) * t,
        from[1] + (to[1] - from[1]) * t,
      ]),
    ]);
  }
}

export const release = (x) => xdotool(x, ["mouseup", "1"]);
