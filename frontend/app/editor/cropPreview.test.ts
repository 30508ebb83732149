import { afterEach, describe, expect, it, vi } from "vitest";
import {
  clearCropPreview,
  drawCropPreview,
  encodeCropPreview,
} from "./cropPreview";
import type { CropRect } from "../library/libraryPhoto";
import { wholePicture } from "./cropGeometry";
import { recordCanvas, sizedImage } from "./testCanvas";

afterEach(() => vi.restoreAllMocks());

// A 40 × 30 px picture laid out at 20 × 15 px: two picture pixels per laid-out pixel.
const picture = () => sizedImage(document.createElement("img"), 40, 30, 20, 15);

const rect = (changes: Partial<CropRect>): CropRect => ({
  ...wholePicture(0),
  ...changes,
});

describe("drawCropPreview", () => {
  // The region 20 × 12 picture pixels at (4, 6): its centre is (14, 12).
  const region = { x: 0.1, y: 0.2, width: 0.5, height: 0.4 };
  it.each([
    ["the region at ratio 1", rect(region), 1, [20, 12], []],
    [
      "the region at ratio 2, drawn at its picture size under a doubled scale",
      rect(region),
      2,
      [40, 24],
      [],
    ],
    [
      "a turned region, the picture turned about the region's centre",
      rect({ ...region, rotate: 90 }),
      2,
      [40, 24],
      [["rotate", Math.PI / 2]],
    ],
  ])("%s", (_case, cropRect, ratio, size, turn) => {
    const record = recordCanvas();
    const canvas = document.createElement("canvas");
    const image = picture();
    drawCropPreview(canvas, image, cropRect, ratio);

    expect([canvas.width, canvas.height]).toEqual(size);
    const calls = record.calls.map((call) =>
      call.map((part) => (part === image ? "image" : part)),
    );
    // The ground is white in every case, so transparent pixels and what the picture does not
    // cover never encode as black.
    expect(calls).toEqual([
      ["scale", ratio, ratio],
      ["imageSmoothingQuality", "high"],
      ["fillStyle", "#ffffff"],
      ["fillRect", 0, 0, 20, 12],
      ["translate", 10, 6],
      ...turn,
      ["translate", -14, -12],
      ["drawImage", "image", 0, 0],
    ]);
  });

  it("draws the whole picture at its own size without a selection", () => {
    recordCanvas();
    const canvas = document.createElement("canvas");
    drawCropPreview(canvas, picture(), rect({}), 1.25);
    expect([canvas.width, canvas.height]).toEqual([50, 37]);
  });

  it("encodes the drawn region as a JPEG at quality 0.9", () => {
    const record = recordCanvas("data:image/jpeg;base64,REGION");
    const canvas = document.createElement("canvas");
    drawCropPreview(
      canvas,
      picture(),
      rect({ width: 0.5, height: 1 / 3 }),
      1.5,
    );
    expect(encodeCropPreview(canvas)).toBe("data:image/jpeg;base64,REGION");
    expect(record.encodings).toEqual([
      { type: "image/jpeg", quality: 0.9, width: 30, height: 15 },
    ]);
  });

  it("clears the whole canvas", () => {
    const record = recordCanvas();
    const canvas = document.createElement("canvas");
    canvas.width = 12;
    canvas.height = 8;
    clearCropPreview(canvas);
    expect(record.calls).toEqual([["clearRect", 0, 0, 12, 8]]);
  });
});
