// The reason a notice gives for a failed command. The back end's own errors are written for the
// user; the shell's refusals of a call (an argument it could not read, a command or a state it
// does not have) describe the call itself, so the notice says what they mean instead.
const SHELL_REFUSAL =
  /^(invalid argument `[^`]*` of command `[^`]*`: |command \S+ not found$)/;
const UNREGISTERED_STATE = /\bstate \S+ is not registered$/;

export const LIBRARY_UNAVAILABLE = "the photo library is not available";
export const REQUEST_REFUSED = "the application could not handle the request";

// The shell's refusal of a library command while the library's start-up has not succeeded: the
// only failure of one photo that means the library cannot be used at all.
export function isLibraryUnavailable(rejection: unknown): boolean {
  return typeof rejection === "string" && UNREGISTERED_STATE.test(rejection);
}

export function failureReason(error: unknown): string {
  const text = error instanceof Error ? error.message : String(error);
  if (!SHELL_REFUSAL.test(text)) return text;
  return UNREGISTERED_STATE.test(text) ? LIBRARY_UNAVAILABLE : REQUEST_REFUSED;
}
