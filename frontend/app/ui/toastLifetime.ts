import type { Toast } from "./toastContext";

// How long a notification stays before it closes by itself. Success and information are taken
// in at a glance; a failure or warning carries what the user must read to act on it, so it stays
// at least FAILURE_DISPLAY_MS and longer as its text grows, at an easy reading pace.
export const TOAST_DISPLAY_MS = 2000;
export const FAILURE_DISPLAY_MS = 8000;
const READING_MS_PER_CHARACTER = 60;

export function toastDisplayMs(
  toast: Pick<Toast, "type" | "title" | "message">,
): number {
  if (toast.type === "success" || toast.type === "info")
    return TOAST_DISPLAY_MS;
  const characters = toast.title.length + (toast.message?.length ?? 0);
  return Math.max(
    FAILURE_DISPLAY_MS,
    TOAST_DISPLAY_MS + characters * READING_MS_PER_CHARACTER,
  );
}
