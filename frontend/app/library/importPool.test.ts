import { describe, expect, it } from "vitest";
import { IMPORT_CONCURRENCY, runImportPool } from "./importPool";
import { deferred } from "./testing/libraryShell";

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("runImportPool", () => {
  it("keeps at most four tasks in flight and starts the next when one settles", async () => {
    const gates = Array.from({ length: 9 }, () => deferred<boolean>());
    const started: number[] = [];
    let inFlight = 0;
    let mostInFlight = 0;
    const tasks = gates.map((gate, i) => async () => {
      started.push(i);
      inFlight += 1;
      mostInFlight = Math.max(mostInFlight, inFlight);
      try {
        return await gate.promise;
      } finally {
        inFlight -= 1;
      }
    });
    const pool = runImportPool(tasks);
    await settle();
    expect(started).toEqual([0, 1, 2, 3]);
    gates[2].reject("bad file");
    await settle();
    expect(started).toEqual([0, 1, 2, 3, 4]);
    gates.forEach((gate, i) => i !== 2 && gate.resolve(i !== 7));
    expect(await pool).toBe(7);
    expect(mostInFlight).toBe(IMPORT_CONCURRENCY);
    expect(started).toEqual([0, 1, 2, 3, 4, 5, 6, 7, 8]);
  });

  it("resolves with 0 for an empty batch", async () => {
    expect(await runImportPool([])).toBe(0);
  });
});
