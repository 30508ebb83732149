// A failure's text for a worker's reply: an Error's message, else a plain word that it failed.
export function errorText(error: unknown): string {
  return error instanceof Error ? error.message : "Unknown error";
}
