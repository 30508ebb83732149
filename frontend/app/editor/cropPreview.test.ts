import { afterEach, describe, expect, it, vi } from "vitest";
import {
  clearCropPreview,
  drawCropPreview,
  encodeCropPreview,
} from "./cropPreview";
import { recordCanvas, sizedImage } from "./testCanvas";

afterEach(() => vi.restoreAllMocks());

// A 40 × 30 px picture laid out at 20 × 15 px: two picture pixels per laid-out pixel.
const picture = () => sizedImage(document.createElement("img"), 40, 30, 20, 15);

describe("drawCropPreview", () => {
  it.each([
    [
      "the region at ratio 1",
      { x: 2, y: 3, width: 10, height: 6 },
      0,
      1,
      [20, 12],
      [["drawImage", "image", 4, 6, 20, 12, 0, 0, 20, 12]],
    ],
    [
      "the region at ratio 2, drawn at its picture size under a doubled scale",
      { x: 2, y: 3, width: 10, height: 6 },
      0,
      2,
      [40, 24],
      [["drawImage", "image", 4, 6, 20, 12, 0, 0, 20, 12]],
    ],
    [
      "the whole picture without a selection",
      null,
      0,
      1,
      [40, 30],
      [["drawImage", "image", 0, 0]],
    ],
    [
      "a turned region, turned about the canvas centre",
      { x: 2, y: 3, width: 10, height: 6 },
      90,
      2,
      [40, 24],
      [
        ["translate", 10, 6],
        ["rotate", Math.PI / 2],
        ["translate", -10, -6],
        ["drawImage", "image", 4, 6, 20, 12, 0, 0, 20, 12],
      ],
    ],
  ])("%s", (_case, selection, rotate, ratio, size, drawing) => {
    const record = recordCanvas();
    const canvas = document.createElement("canvas");
    const image = picture();
    drawCropPreview(canvas, image, selection, rotate, ratio);

    expect([canvas.width, canvas.height]).toEqual(size);
    const calls = record.calls.map((call) =>
      call.map((part) => (part === image ? "image" : part)),
    );
    // The ground is white in every case, so transparent pixels never encode as black.
    expect(calls).toEqual([
      ["scale", ratio, ratio],
      ["imageSmoothingQuality", "high"],
      ["fillStyle", "#ffffff"],
      ["fillRect", 0, 0, size[0] / ratio, size[1] / ratio],
      ...drawing,
    ]);
  });

  it("encodes the drawn region as a JPEG at quality 0.9", () => {
    const record = recordCanvas("data:image/jpeg;base64,REGION");
    const canvas = document.createElement("canvas");
    drawCropPreview(
      canvas,
      picture(),
      { x: 0, y: 0, width: 10, height: 5 },
      0,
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
