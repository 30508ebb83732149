import { invoke } from "./bridge";

// The photo library's start-up in the back end, once per page load. A start-up that failed can be
// run again on the user's request (the library panel's Retry); one that succeeded never is.
let databaseInitialized = false;
let databaseInitPromise: Promise<void> | null = null;
// What the back end had to tell about the start-up: why the library could not be used (the
// rejection's text), or, once it started, what it found (the reply's text, null when nothing).
let databaseFailure: string | null = null;
let databaseNotice: string | null = null;

export const databaseStartupFailure = () => databaseFailure;
export const databaseStartupNotice = () => databaseNotice;
// The notice is told once per page load: the Library panel forgets it when it is dismissed.
export function dismissDatabaseNotice(): void {
  databaseNotice = null;
}

async function initializeDatabase(): Promise<void> {
  try {
    await invoke("get_debug_info");
  } catch (rejection) {
    console.warn("App: Failed to get debug info:", rejection);
  }
  try {
    const notice = await invoke<string | null>("init_photo_database");
    databaseInitialized = true;
    databaseFailure = null;
    databaseNotice = typeof notice === "string" ? notice : null;
  } catch (rejection) {
    console.error("App: Failed to initialize photo database:", rejection);
    databaseFailure = typeof rejection === "string" ? rejection : null;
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
