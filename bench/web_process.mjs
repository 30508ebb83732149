// The application's web process as the benchmarks see it from outside: found among the
// application's descendants, and its resident size read from the kernel.
import { readdirSync, readFileSync, writeFileSync } from "node:fs";

export const MIB = 1024 * 1024;

// The processes below `pid`, depth first.
function descendants(pid) {
  const children = readdirSync(`/proc/${pid}/task`).flatMap((task) =>
    readFileSync(`/proc/${pid}/task/${task}/children`, "utf8")
      .trim()
      .split(" ")
      .filter(Boolean)
      .map(Number),
  );
  return children.flatMap((child) => [child, ...descendants(child)]);
}

export function webProcessOf(session) {
  const pid = descendants(session.appPid()).find((child) =>
    // The kernel keeps the first 15 characters of a process's name.
    readFileSync(`/proc/${child}/comm`, "utf8").startsWith("WebKitWebProces"),
  );
  if (!pid) throw new Error("no web process found");
  return pid;
}

// Resident size in bytes, and the peak since the last reset of it.
export function residentOf(pid) {
  const status = readFileSync(`/proc/${pid}/status`, "utf8");
  const kib = (field) =>
    Number(status.match(new RegExp(`${field}:\\s+(\\d+)`))[1]);
  return { rss: kib("VmRSS") * 1024, peak: kib("VmHWM") * 1024 };
}

// Runs `work` while sampling the process's resident size; resolves with the work's result and
// the highest size seen (the kernel's own peak counter is reset first, so it counts too).
export async function sampledPeak(pid, work) {
  writeFileSync(`/proc/${pid}/clear_refs`, "5");
  let highest = residentOf(pid).rss;
  const timer = setInterval(() => {
    highest = Math.max(highest, residentOf(pid).rss);
  }, 50);
  try {
    const result = await work();
    return { result, peak: Math.max(highest, residentOf(pid).peak) };
  } finally {
    clearInterval(timer);
  }
}

// The process's resident size every `everyMs` for `forMs`, as [{ ms, rss }] with ms counted from
// the call.
export async function residentSamples(pid, forMs, everyMs = 250) {
  const start = Date.now();
  const samples = [];
  for (;;) {
    const ms = Date.now() - start;
    samples.push({ ms, rss: residentOf(pid).rss });
    if (ms >= forMs) return samples;
    await new Promise((resolve) =>
      setTimeout(resolve, Math.min(everyMs, forMs - ms)),
    );
  }
}
