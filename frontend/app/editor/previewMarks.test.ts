import { describe, expect, it } from "vitest";
import { previewMarks, type MarkInputs } from "./previewMarks";

// Letter paper at 3.78 px/mm: 816.102 × 1056.132 px standing, the other way round lying.
const PORTRAIT_STAGE = { width: 816.102, height: 1056.132 };
const LANDSCAPE_STAGE = { width: 1056.132, height: 816.102 };
const inputs = (overrides: Partial<MarkInputs>): MarkInputs => ({
  photoMm: { width: 152.4, height: 203.2 },
  frameMm: { width: 203.2, height: 254 },
  paperMm: { width: 215.9, height: 279.4 },
  photoWindow: { x: 120.015, y: 144.018, width: 576.072, height: 768.096 },
  stage: PORTRAIT_STAGE,
  pxPerMm: 3.78,
  ...overrides,
});

function expectRect(actual: object, expected: number[]) {
  const { x, y, width, height } = actual as Record<string, number>;
  [x, y, width, height].forEach((value, index) =>
    expect(value).toBeCloseTo(expected[index], 5),
  );
}

describe("previewMarks", () => {
  it("marks the corners of the 8×10 frame around a 6×8 photo on Letter paper", () => {
    // 203.2 × 254 mm → 768.096 × 960.12 px at ((816.102 − 768.096) / 2, (1056.132 −
    // 960.12) / 2) = (24.003, 48.006); its right edge 792.099, its bottom 1008.126.
    const marks = previewMarks(inputs({}));
    expect(marks).not.toBeNull();
    expectRect(marks!.frameRect, [24.003, 48.006, 768.096, 960.12]);
    const expected = [
      [22.003, 46.006, 2, 12],
      [24.003, 46.006, 10, 2],
      [792.099, 46.006, 2, 12],
      [782.099, 46.006, 10, 2],
      [22.003, 998.126, 2, 12],
      [24.003, 1008.126, 10, 2],
      [792.099, 998.126, 2, 12],
      [782.099, 1008.126, 10, 2],
    ];
    expect(marks!.bars).toHaveLength(8);
    marks!.bars.forEach((bar, index) => expectRect(bar, expected[index]));
  });

  it("turns the frame's rectangle when the photo lies the other way", () => {
    // 254 × 203.2 mm → 960.12 × 768.096 px centred on the lying paper: (48.006, 24.003).
    const marks = previewMarks(
      inputs({
        photoMm: { width: 203.2, height: 152.4 },
        stage: LANDSCAPE_STAGE,
        photoWindow: {
          x: 144.018,
          y: 120.015,
          width: 768.096,
          height: 576.072,
        },
      }),
    );
    expectRect(marks!.frameRect, [48.006, 24.003, 960.12, 768.096]);
  });

  it.each([
    [
      "the photo is the frame's size",
      { photoMm: { width: 203.2, height: 254 } },
    ],
    [
      "the photo is the frame turned",
      { photoMm: { width: 254, height: 203.2 } },
    ],
    [
      "the sizes agree within 0.1 mm",
      { photoMm: { width: 203.25, height: 253.95 } },
    ],
    [
      "the frame is as wide as the paper",
      { frameMm: { width: 215.9, height: 279.4 } },
    ],
    [
      "the frame is nearly as tall as the paper",
      { frameMm: { width: 100, height: 279.35 } },
    ],
    [
      "the photo window is empty",
      { photoWindow: { x: 0, y: 0, width: 0, height: 768.096 } },
    ],
  ])("draws no marks when %s", (_name, overrides) => {
    expect(previewMarks(inputs(overrides))).toBeNull();
  });

  it("draws marks when the sizes differ by more than 0.1 mm", () => {
    expect(
      previewMarks(inputs({ photoMm: { width: 203.35, height: 254 } })),
    ).not.toBeNull();
  });
});
