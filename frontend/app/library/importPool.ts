// Runs the imports of one batch a few at a time, so that a large selection does not flood the
// back end with file reads and decodes.

export const IMPORT_CONCURRENCY = 4;

export type ImportTask = () => Promise<boolean>;

// Starts the tasks in order, at most `IMPORT_CONCURRENCY` at once; resolves, once every task has
// settled, with the number that succeeded (resolved true).
export async function runImportPool(tasks: ImportTask[]): Promise<number> {
  let next = 0;
  let succeeded = 0;
  const worker = async () => {
    while (next < tasks.length) {
      const task = tasks[next];
      next += 1;
      try {
        if (await task()) succeeded += 1;
      } catch {
        // A task reports its own failure; the pool only goes on with the next one.
      }
    }
  };
  const workers = Math.min(IMPORT_CONCURRENCY, tasks.length);
  await Promise.all(Array.from({ length: workers }, worker));
  return succeeded;
}
