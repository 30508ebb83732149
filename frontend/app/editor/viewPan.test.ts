import { describe, expect, it } from "vitest";
import { canScroll, isControlPress, panScroll } from "./viewPan";

describe("view panning", () => {
  it("moves the view against the pointer from where the press began", () => {
    const start = {
      pointerX: 100,
      pointerY: 100,
      scrollLeft: 50,
      scrollTop: 60,
    };
    expect(panScroll(start, 80, 130)).toEqual({ left: 70, top: 30 });
  });

  it.each([
    [
      "wider content",
      {
        scrollWidth: 900,
        clientWidth: 800,
        scrollHeight: 600,
        clientHeight: 600,
      },
      true,
    ],
    [
      "taller content",
      {
        scrollWidth: 800,
        clientWidth: 800,
        scrollHeight: 700,
        clientHeight: 600,
      },
      true,
    ],
    [
      "content that fits",
      {
        scrollWidth: 800,
        clientWidth: 800,
        scrollHeight: 600,
        clientHeight: 600,
      },
      false,
    ],
  ])("can scroll with %s: %s", (_name, view, expected) => {
    expect(canScroll(view)).toBe(expected);
  });

  it("leaves presses on buttons, inputs and selects to them", () => {
    document.body.innerHTML =
      '<button><span id="label">Zoom</span></button><input id="field"><select id="list"></select><div id="card"></div>';
    const byId = (id: string) => document.getElementById(id);
    expect(isControlPress(byId("label"))).toBe(true);
    expect(isControlPress(byId("field"))).toBe(true);
    expect(isControlPress(byId("list"))).toBe(true);
    expect(isControlPress(byId("card"))).toBe(false);
  });
});
