import { invoke } from "./bridge";

// The photo library's start-up in the back end, once per page load. A start-up that failed can be
// run again on the user's request (the library panel's Retry); one that succeeded never is.
let databaseInitialized = false;
let databaseInitPromise: Promise<void> | null = null;

async function initializeDatabase(): Promise<void> {
  try {
    await invoke("get_debug_info");
  } catch (rejection) {
    console.warn("App: Failed to get debug info:", rejection);
  }
  try {
    await invoke("init_photo_database");
    databaseInitialized = true;
  } catch (rejection) {
    console.error("App: Failed to initialize photo database:", rejection);
    throw rejection;
  }
}

// A second caller joins the running or finished job.
export function startDatabase(): Promise<void> {
  if (databaseInitialized) return Promise.resolve();
  if (!databaseInitPromise) databaseInitPromise = initializeDatabase();
  return databaseInitPromise;
}

// Runs the start-up again unless it has succeeded; a job still running is joined.
export async function retryDatabase(): Promise<void> {
  if (databaseInitialized) return;
  const held = databaseInitPromise;
  if (held) {
    const failed = await held.then(
      () => false,
      () => true,
    );
    if (!failed) return;
    if (databaseInitPromise === held) databaseInitPromise = null;
  }
  return startDatabase();
}
