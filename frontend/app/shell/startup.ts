import { invoke } from "./bridge";
import { ensureImageLibraryLoaded } from "../imaging/imageLibrary";
import { scheduleBackgroundLoad } from "../imaging/imageLibraryStartup";

// Work done once per page load, shared by every App instance.
let databaseInitialized = false;
let databaseInitPromise: Promise<void> | null = null;
let startupSignalled = false;

export const READY_DELAY_MS = 300;
export const READY_DELAY_AFTER_DATABASE_FAILURE_MS = 5000;
// A user-timing mark at the moment of the report, so that start-up can be measured from outside.
export const READY_REPORT_MARK = "velmora:ready-report";
// And one at the home page's first drawing.
export const HOME_PAGE_MARK = "velmora:home-page";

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

// The photo library's start-up in the back end; a second caller joins the first job.
export function startDatabase(): Promise<void> {
  if (databaseInitialized) return Promise.resolve();
  if (!databaseInitPromise) databaseInitPromise = initializeDatabase();
  return databaseInitPromise;
}

// The image runtime's start-up: App's call and the background timer share one load.
scheduleBackgroundLoad();

export function loadImageLibrary(): Promise<void> {
  return ensureImageLibraryLoaded();
}

// Tells the back end once per page load that the front end is ready.
export function signalStartup(databaseFailed: boolean): void {
  if (startupSignalled) return;
  startupSignalled = true;
  const delay = databaseFailed
    ? READY_DELAY_AFTER_DATABASE_FAILURE_MS
    : READY_DELAY_MS;
  setTimeout(() => {
    performance.mark(READY_REPORT_MARK);
    invoke("set_complete", { task: "frontend" }).catch((rejection) =>
      console.warn("Failed to signal startup completion:", rejection),
    );
  }, delay);
}

export function errorText(error: unknown): string {
  return error instanceof Error ? error.message : "Unknown error";
}
