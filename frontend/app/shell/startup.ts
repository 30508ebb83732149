import { invoke } from "./bridge";
import { ensureImageLibraryLoaded } from "../imaging/imageLibrary";
import { scheduleBackgroundLoad } from "../imaging/imageLibraryStartup";

// Work done once per page load, shared by every App instance.
let startupSignalled = false;

export const READY_DELAY_MS = 300;
export const READY_DELAY_AFTER_DATABASE_FAILURE_MS = 5000;
// A user-timing mark at the moment of the report, so that start-up can be measured from outside.
export const READY_REPORT_MARK = "velmora:ready-report";
// And one at the home page's first drawing.
export const HOME_PAGE_MARK = "velmora:home-page";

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
