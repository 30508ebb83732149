// How long work holds the page thread: a probe takes a turn of the event loop whenever it can,
// and the longest gap between two of its turns is the longest stretch the work ran without
// yielding. Recorded per case and printed as a table at the end of the file.

export interface Stretch {
  total: number;
  longest: number;
}

const turn = (callback: () => void) =>
  typeof setImmediate === "function"
    ? setImmediate(callback)
    : setTimeout(callback, 0);

export async function measureStretch(
  work: () => unknown | Promise<unknown>,
): Promise<Stretch> {
  let last = performance.now();
  let longest = 0;
  let running = true;
  const probe = () => {
    const now = performance.now();
    longest = Math.max(longest, now - last);
    last = now;
    if (running) turn(probe);
  };
  turn(probe);
  const start = performance.now();
  await work();
  const end = performance.now();
  running = false;
  return { total: end - start, longest: Math.max(longest, end - last) };
}

const records = new Map<string, Stretch[]>();

// Runs work under the probe and keeps its figures under the name.
export async function recordStretch(
  name: string,
  work: () => unknown | Promise<unknown>,
): Promise<void> {
  const stretch = await measureStretch(work);
  records.set(name, [...(records.get(name) ?? []), stretch]);
}

const ms = (values: number[]) =>
  `${Math.min(...values).toFixed(0)}–${Math.max(...values).toFixed(0)}`;

export function printStretches(): void {
  const rows = [...records].map(([name, runs]) => ({
    case: name,
    runs: runs.length,
    "total ms": ms(runs.map((run) => run.total)),
    "longest stretch ms": ms(runs.map((run) => run.longest)),
  }));
  console.table(rows);
}
