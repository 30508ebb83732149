// Starts the image runtime's load shortly after the page script is evaluated, so that it runs
// alongside the rest of the start-up rather than at the first image operation.
import { loadImageLibrary } from "./imageLibrary";

export const BACKGROUND_LOAD_DELAY_MS = 100;

export function scheduleBackgroundLoad(): void {
  setTimeout(() => {
    loadImageLibrary().catch((error: unknown) =>
      console.error("Image Library background initialization failed:", error),
    );
  }, BACKGROUND_LOAD_DELAY_MS);
}
