import { describe, expect, it } from "vitest";
import { matShapes } from "./matShapes";

describe("matShapes", () => {
  it("draws four bands, the outline and four bevels 4 px deep inside the opening", () => {
    const shapes = matShapes({ width: 300, height: 400 }, 50);
    expect(shapes.bands).toEqual([
      { x: 0, y: 0, width: 300, height: 50 },
      { x: 0, y: 350, width: 300, height: 50 },
      { x: 0, y: 0, width: 50, height: 400 },
      { x: 250, y: 0, width: 50, height: 400 },
    ]);
    expect(shapes.opening?.outline).toEqual({
      x: 50,
      y: 50,
      width: 200,
      height: 300,
    });
    expect(shapes.opening?.bevels).toEqual([
      { points: [50, 50, 54, 54, 54, 346, 50, 350], fill: "#bbbbbb" },
      { points: [50, 50, 54, 54, 246, 54, 250, 50], fill: "#bbbbbb" },
      { points: [50, 350, 54, 346, 246, 346, 250, 350], fill: "#ffffff" },
      { points: [250, 50, 246, 54, 246, 346, 250, 350], fill: "#ffffff" },
    ]);
  });

  it("covers the stage with the bands when the mat leaves no opening", () => {
    const shapes = matShapes({ width: 300, height: 400 }, 150);
    expect(shapes.opening).toBeNull();
    expect(shapes.bands[2]).toEqual({ x: 0, y: 0, width: 150, height: 400 });
    expect(shapes.bands[3]).toEqual({ x: 150, y: 0, width: 150, height: 400 });
  });
});
