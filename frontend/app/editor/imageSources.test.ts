import { describe, expect, it } from "vitest";
import { getBestImageSource } from "./imageSources";

const EDITED = "data:image/jpeg;base64,EDITED";
const THUMB = "data:image/jpeg;base64,THUMB";
const ORIGINAL = "data:image/png;base64,ORIGINAL";

describe("getBestImageSource", () => {
  it.each([
    [
      "all three",
      { dataUrl: EDITED, thumbnailDataUrl: THUMB, originalDataUrl: ORIGINAL },
      EDITED,
    ],
    [
      "thumbnail and original",
      { dataUrl: "", thumbnailDataUrl: THUMB, originalDataUrl: ORIGINAL },
      THUMB,
    ],
    [
      "only the original",
      { dataUrl: "", thumbnailDataUrl: "", originalDataUrl: ORIGINAL },
      ORIGINAL,
    ],
    [
      "a file path in place of the edited picture",
      {
        dataUrl: "/photos/a.jpg",
        thumbnailDataUrl: THUMB,
        originalDataUrl: "",
      },
      THUMB,
    ],
    [
      "blank texts",
      { dataUrl: "  ", thumbnailDataUrl: " ", originalDataUrl: "" },
      null,
    ],
    [
      "a data URL after leading blanks",
      { dataUrl: ` ${EDITED}`, thumbnailDataUrl: "", originalDataUrl: "" },
      null,
    ],
    ["none of the fields", {}, null],
  ])("%s", (_case, photo, expected) => {
    expect(getBestImageSource(photo)).toBe(expected);
  });

  it.each([null, undefined])(
    "answers null for a missing photo (%s)",
    (photo) => {
      expect(getBestImageSource(photo)).toBeNull();
    },
  );
});
