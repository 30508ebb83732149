// Bytes the back end kept under a name, fetched once from the application's own scheme: a second
// fetch, or one after the back end let them go to make room, finds nothing.
const KEPT_BYTES_PATH = "/kept-bytes/";

export async function fetchKept(name: string, lost: string): Promise<Response> {
  const response = await fetch(KEPT_BYTES_PATH + name).catch(() => null);
  if (!response?.ok || !response.body) throw new Error(lost);
  return response;
}
