// The printed page as the print command takes it. The page thread's page is a JPEG data URL. A
// worker's page is posted to the application by the worker itself, as its base64 text, and the
// command call only names it: what the page's thread posts stays in its memory until its next
// full collection, which an idle page puts off for a minute or more, so the page never holds
// nor posts the worker's text.
export interface PostedPage {
  posted: string;
}

export type PrintedPage = string | PostedPage;

export const isPostedPage = (page: unknown): page is PostedPage =>
  typeof (page as PostedPage | null)?.posted === "string";
