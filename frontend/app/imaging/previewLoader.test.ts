import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { thumbnailCache } from "../library/thumbnailCache";
import {
  loadPreviewImage,
  validatePreviewSettings,
  type PreviewRequest,
} from "./previewLoader";

vi.mock("../library/thumbnailCache", () => ({
  thumbnailCache: { getThumbnailFromFile: vi.fn() },
}));
const setThumbnailReader = (reader: (path: string) => Promise<string | null>) =>
  vi.mocked(thumbnailCache.getThumbnailFromFile).mockImplementation(reader);

// Images whose source contains "broken" fail to decode; every other source loads.
class FakeImage {
  onload: (() => void) | null = null;
  onerror: ((event: unknown) => void) | null = null;
  crossOrigin = "";
  set src(value: string) {
    setTimeout(
      () =>
        value.includes("broken")
          ? this.onerror?.({ type: "error" })
          : this.onload?.(),
      0,
    );
  }
}

beforeEach(() => {
  vi.stubGlobal("Image", FakeImage);
  vi.spyOn(console, "error").mockImplementation(() => undefined);
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const FRAME_8X10 = { width_mm: 203.2, height_mm: 254 };
const BOARD = { name: "White" };

describe("validatePreviewSettings", () => {
  it.each([
    ["no frame, board or mat", {}, []],
    [
      "an 8 × 10 frame with a 4-inch mat",
      {
        selectedFrameSize: FRAME_8X10,
        selectedMatBoard: BOARD,
        selectedMatWidth: 4,
      },
      ["Mat Width is too large for the selected Frame Size"],
    ],
    [
      "an 8 × 10 frame with a 3.99-inch mat",
      {
        selectedFrameSize: FRAME_8X10,
        selectedMatBoard: BOARD,
        selectedMatWidth: 3.99,
      },
      [],
    ],
    [
      "a 5-inch mat without a board",
      { selectedFrameSize: FRAME_8X10, selectedMatWidth: 5 },
      [],
    ],
    [
      "a mat width of 0",
      {
        selectedFrameSize: FRAME_8X10,
        selectedMatBoard: BOARD,
        selectedMatWidth: 0,
      },
      [],
    ],
    [
      "a 0 × 254 frame with a 1-inch mat",
      {
        selectedFrameSize: { width_mm: 0, height_mm: 254 },
        selectedMatBoard: BOARD,
        selectedMatWidth: 1,
      },
      [
        "Invalid Frame Size dimensions",
        "Mat Width is too large for the selected Frame Size",
      ],
    ],
    [
      "a negative mat",
      { selectedMatWidth: -1 },
      ["Mat Width must be a valid number >= 0"],
    ],
    [
      "a mat that is not a number",
      { selectedMatWidth: Number.NaN },
      ["Mat Width must be a valid number >= 0"],
    ],
    [
      "an infinite mat",
      { selectedMatWidth: Number.POSITIVE_INFINITY },
      ["Mat Width must be a valid number >= 0"],
    ],
  ] as [string, Partial<PreviewRequest>, string[]][])(
    "%s",
    (_name, settings, errors) => {
      expect(validatePreviewSettings({ photo: {}, ...settings })).toEqual(
        errors,
      );
    },
  );
});

describe("loadPreviewImage", () => {
  it("shows the photo's data URL without asking for the thumbnail", async () => {
    const reader = vi.fn(async () => "data:image/jpeg;base64,VEhVTUI=");
    setThumbnailReader(reader);
    const result = await loadPreviewImage({
      photo: {
        dataUrl: "data:image/jpeg;base64,QQ==",
        thumbnail_path: "/t.jpg",
      },
    });
    expect(result).toEqual({
      success: true,
      imageUrl: "data:image/jpeg;base64,QQ==",
    });
    expect(reader).not.toHaveBeenCalled();
  });

  it("falls back to the thumbnail file", async () => {
    const reader = vi.fn(async () => "data:image/jpeg;base64,VEhVTUI=");
    setThumbnailReader(reader);
    const result = await loadPreviewImage({
      photo: { dataUrl: "", thumbnail_path: "/t.jpg" },
    });
    expect(result).toEqual({
      success: true,
      imageUrl: "data:image/jpeg;base64,VEhVTUI=",
    });
    expect(reader).toHaveBeenCalledWith("/t.jpg");
  });

  it.each([
    [
      "neither data URL nor thumbnail",
      {},
      null,
      "No valid image data available",
    ],
    [
      "a missing thumbnail file",
      { thumbnail_path: "/gone.jpg" },
      null,
      "Thumbnail file is corrupted, missing, or in an unsupported format",
    ],
    [
      "a thumbnail that does not decode",
      { thumbnail_path: "/t.jpg" },
      "data:image/jpeg;base64,broken",
      "Image data is corrupted or in an unsupported format",
    ],
    [
      "a data URL that does not decode",
      { dataUrl: "data:image/png;base64,broken" },
      null,
      "Image data is corrupted or in an unsupported format",
    ],
  ])("reports %s", async (_name, photo, thumbnail, error) => {
    setThumbnailReader(async () => thumbnail);
    expect(await loadPreviewImage({ photo })).toEqual({
      success: false,
      error,
    });
    expect(console.error).toHaveBeenCalledWith(
      "Preview Load: Failed to load image:",
      expect.anything(),
    );
  });

  it("reports every validation error joined, before loading anything", async () => {
    const reader = vi.fn(async () => null);
    setThumbnailReader(reader);
    const result = await loadPreviewImage({
      photo: { thumbnail_path: "/t.jpg" },
      selectedFrameSize: { width_mm: 0, height_mm: 254 },
      selectedMatBoard: BOARD,
      selectedMatWidth: 1,
    });
    expect(result).toEqual({
      success: false,
      error:
        "Invalid Frame Size dimensions; Mat Width is too large for the selected Frame Size",
    });
    expect(reader).not.toHaveBeenCalled();
  });
});
