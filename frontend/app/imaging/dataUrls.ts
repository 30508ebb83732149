// The base64 text of a data URL, as the back end's commands take a picture: what follows its
// first comma, or the whole text when it has none.
export function base64Of(dataUrl: string): string {
  return dataUrl.slice(dataUrl.indexOf(",") + 1);
}
