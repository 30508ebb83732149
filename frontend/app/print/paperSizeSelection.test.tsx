import { fireEvent, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { PAPER_SIZES } from "./paperSizes";
import type { PrintSettings } from "./printSettings";
import { setUpPanelTests } from "./testing/panelClock";
import {
  choose,
  optionsOf,
  renderPanel,
  selectControl,
} from "./testing/panelHarness";

vi.mock("../ui/ToggleSwitch", () => import("./testing/toggleSwitchStandIn"));

setUpPanelTests();

const width = () => screen.getByLabelText("Width (mm)") as HTMLInputElement;
const height = () => screen.getByLabelText("Height (mm)") as HTMLInputElement;
const type = (field: HTMLInputElement, value: string) =>
  fireEvent.change(field, { target: { value } });
const paper = (record: PrintSettings) => [
  record.paper_width_mm,
  record.paper_height_mm,
];

function renderCustom(paperWidth = 300, paperHeight = 200) {
  return renderPanel({
    settings: { paper_width_mm: paperWidth, paper_height_mm: paperHeight },
  });
}

describe("paper list", () => {
  it("offers every size in order with its description", () => {
    renderPanel();
    const options = optionsOf("Paper Size").map((option) => option.textContent);
    expect(options).toEqual(
      PAPER_SIZES.map((size) => size.name + size.description),
    );
  });

  it.each([
    ["Letter", 215.9, 279.4, '8.5×11" (Letter)'],
    ["Letter turned", 279.4, 215.9, '8.5×11" (Letter)'],
    ["4×6 turned", 152.4, 101.6, '4×6"'],
    ["a size of no row", 300, 200, "Custom"],
    ["both sides 0", 0, 0, "Custom"],
    ["one side 0", 0, 200, "Select Paper Size"],
  ])("shows %s as %j", (_, paperWidth, paperHeight, shown) => {
    renderPanel({
      settings: { paper_width_mm: paperWidth, paper_height_mm: paperHeight },
    });
    expect(selectControl("Paper Size")).toHaveTextContent(shown);
  });

  it.each([
    ["Landscape", '4×6"', 152.4, 101.6],
    ["Portrait", '4×6"', 101.6, 152.4],
    ["Landscape", '20×30"', 762, 508],
    ["Portrait", 'Wallet (2.5×3.5")', 63.5, 88.9],
  ] as const)("in %s, choosing %s gives %s × %s", (orientation, name, w, h) => {
    const panel = renderPanel({ settings: { orientation } });
    choose("Paper Size", name);
    expect(paper(panel.state.record)).toEqual([w, h]);
    expect(selectControl("Paper Size")).toHaveTextContent(name);
  });

  it("opens a custom size with its sides in the fields", () => {
    renderCustom(300, 200);
    expect([width().value, height().value]).toEqual(["300", "200"]);
  });
});

describe("custom paper", () => {
  it("choosing Custom on Letter with empty fields fills them and keeps the paper", () => {
    const panel = renderPanel();
    choose("Paper Size", "Custom");
    expect([width().value, height().value]).toEqual(["215.9", "279.4"]);
    expect(paper(panel.state.record)).toEqual([215.9, 279.4]);
    expect(selectControl("Paper Size")).toHaveTextContent("Custom");
  });

  it("choosing Custom again takes the sides typed earlier", () => {
    const panel = renderCustom(300, 200);
    type(width(), "250");
    choose("Paper Size", '4×6"');
    choose("Paper Size", "Custom");
    expect([width().value, height().value]).toEqual(["250", "200"]);
    expect(paper(panel.state.record)).toEqual([250, 200]);
  });

  it("shows the number fields with their limits and placeholders", () => {
    renderCustom();
    expect(width()).toHaveAttribute("placeholder", "Enter width");
    expect(height()).toHaveAttribute("placeholder", "Enter height");
    for (const field of [width(), height()]) {
      expect([field.min, field.max, field.step]).toEqual(["50", "1000", "1"]);
    }
  });

  it.each([
    ["12.5", "12.5", 12.5],
    ["215.9", "215.9", 215.9],
    ["007", "7", 7],
    ["1", "1", 1],
    ["1000", "1000", 1000],
  ])("typing %j shows %j and writes %s mm", (typed, shown, mm) => {
    const panel = renderCustom(300, 200);
    type(width(), typed);
    expect(width().value).toBe(shown);
    expect(paper(panel.state.record)).toEqual([mm, 200]);
  });

  it("keeps the point while the decimal is still to come", () => {
    const panel = renderCustom(300, 200);
    for (const text of ["1", "12", "12.", "12.5"]) type(width(), text);
    expect(width().value).toBe("12.5");
    expect(paper(panel.state.record)).toEqual([12.5, 200]);
    type(width(), "12.");
    expect(width().value).toBe("12.");
    expect(paper(panel.state.record)).toEqual([12, 200]);
    type(width(), "12.3");
    expect(paper(panel.state.record)).toEqual([12.3, 200]);
  });

  it.each(["0", "00", "1001", "5000", "12.55"])(
    "typing %j is refused",
    (typed) => {
      const panel = renderCustom(300, 200);
      type(height(), typed);
      expect(height().value).toBe("200");
      expect(panel.updates).toHaveLength(0);
    },
  );

  it("writes the typed height with the width as its field reads", () => {
    const panel = renderCustom(300, 200);
    type(height(), "450");
    expect(paper(panel.state.record)).toEqual([300, 450]);
  });

  it("the step button moves a side by 1 within 50 to 1000", () => {
    const panel = renderCustom(999, 200);
    const [up] = screen.getAllByRole("button", { name: "Increase" });
    fireEvent.click(up);
    expect(paper(panel.state.record)).toEqual([1000, 200]);
    fireEvent.click(up);
    expect(paper(panel.state.record)).toEqual([1000, 200]);
  });

  it("emptying a side keeps Custom and both fields shown and writes nothing", () => {
    const panel = renderCustom(300, 200);
    type(width(), "");
    expect(panel.updates).toHaveLength(0);
    expect(selectControl("Paper Size")).toHaveTextContent("Custom");
    expect([width().value, height().value]).toEqual(["", "200"]);
    type(width(), "4");
    type(width(), "45");
    expect(paper(panel.state.record)).toEqual([45, 200]);
  });

  it("a side typed while the other is empty keeps the other's paper side", () => {
    const panel = renderCustom(300, 200);
    type(width(), "");
    type(height(), "");
    expect(selectControl("Paper Size")).toHaveTextContent("Custom");
    type(height(), "150");
    expect(paper(panel.state.record)).toEqual([300, 150]);
  });

  it("typed sides that make a named size switch the list to that name", () => {
    const panel = renderCustom(508, 700);
    type(height(), "762");
    expect(paper(panel.state.record)).toEqual([508, 762]);
    expect(selectControl("Paper Size")).toHaveTextContent('20×30"');
  });
});
