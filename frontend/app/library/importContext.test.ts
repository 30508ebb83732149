import { describe, expect, it, vi } from "vitest";
import {
  photoCount,
  refusalMessage,
  runBatch,
  type Destination,
  type ImportContext,
} from "./importContext";

const refused = (count: number) =>
  Array.from({ length: count }, (_, i) => ({
    name: `p${i}.heic`,
    reason: "not a supported photo type",
  }));

describe("the batch's refusal message", () => {
  it.each([
    [refused(1), "1 photo was not added:\np0.heic: not a supported photo type"],
    [
      refused(3),
      "3 photos were not added:\np0.heic: not a supported photo type\np1.heic: not a supported photo type\np2.heic: not a supported photo type",
    ],
    [
      refused(6),
      "6 photos were not added:\np0.heic: not a supported photo type\np1.heic: not a supported photo type\np2.heic: not a supported photo type\nand 3 more",
    ],
    [
      [
        {
          name: "a.jpg",
          reason: "Failed to import photo: IO error\n  at line 2",
        },
      ],
      "1 photo was not added:\na.jpg: Failed to import photo: IO error",
    ],
    [
      [{ name: "b.jpg", reason: "x".repeat(200) }],
      `1 photo was not added:\nb.jpg: ${"x".repeat(79)}…`,
    ],
  ])("for %j reads %j", (refusals, message) => {
    expect(refusalMessage(refusals)).toBe(message);
  });

  it.each([
    [1, "1 photo"],
    [2, "2 photos"],
    [0, "0 photos"],
  ])("counts %i as %j", (count, text) => {
    expect(photoCount(count)).toBe(text);
  });
});

describe("the batch's report of what arrived", () => {
  // A batch of two that succeed and one that fails, while the mode may change under it.
  async function batch(into: Destination, memoryModeAtEnd: boolean) {
    let isMemoryMode = into === "memory";
    const context = {
      isMemoryMode,
      isMemoryModeNow: () => isMemoryMode,
      addPlaceholders: (items: unknown[]) => items.map((_, i) => `p${i}`),
      removePlaceholder: () => {},
      showInfo: vi.fn(),
      showError: vi.fn(),
    } as unknown as ImportContext;
    const item = (name: string, outcome: true | string) => ({
      key: name,
      name,
      run: async () => {
        isMemoryMode = memoryModeAtEnd;
        return outcome;
      },
    });
    const count = await runBatch(context, [
      item("a.jpg", true),
      item("b.jpg", "disk full"),
      item("c.jpg", true),
    ]);
    return { count, context };
  }

  it.each<[Destination, boolean, boolean]>([
    ["library", false, true],
    ["memory", true, true],
    ["library", true, false],
    ["memory", false, false],
  ])(
    "into %s with memory-only mode %s at the end announces the arrivals: %s",
    async (into, memoryModeAtEnd, announced) => {
      const { count, context } = await batch(into, memoryModeAtEnd);
      expect(count).toBe(2);
      expect(context.showInfo).toHaveBeenCalledTimes(announced ? 1 : 0);
      if (announced) {
        expect(context.showInfo).toHaveBeenCalledWith(
          "Upload Complete",
          "Successfully uploaded 2 photos.",
        );
      }
      expect(context.showError).toHaveBeenCalledWith(
        "Photo Not Added",
        "1 photo was not added:\nb.jpg: disk full",
      );
    },
  );
});
