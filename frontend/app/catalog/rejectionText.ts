// A command rejects with the back end's error text; the bridge itself fails with an Error.
export function rejectionText(rejection: unknown): string {
  if (typeof rejection === "string") return rejection;
  if (rejection instanceof Error) return rejection.message;
  return String(rejection);
}
