// Build settings of the front end.
export const ABOUT_URL: string =
  import.meta.env.VITE_ABOUT_URL || "https://example.org";
