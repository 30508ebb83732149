import { describe, expect, it } from "vitest";
import { photoCount, refusalMessage } from "./importContext";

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
