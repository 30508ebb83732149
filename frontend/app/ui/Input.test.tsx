import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { Input } from "./Input";

type Limits = { min?: string; max?: string; step?: string };

function press(
  value: string | number | undefined,
  limits: Limits,
  button: "Increase" | "Decrease",
) {
  const onChange = vi.fn();
  render(<Input value={value} onChange={onChange} name="width" {...limits} />);
  fireEvent.click(screen.getByRole("button", { name: button }));
  return onChange;
}

describe("Input step buttons", () => {
  it.each<
    [
      string,
      string | number | undefined,
      Limits,
      "Increase" | "Decrease",
      string | null,
    ]
  >([
    [
      "empty with min 0.1 steps up to the minimum",
      "",
      { min: "0.1", step: "0.1" },
      "Increase",
      "0.1",
    ],
    ["absent value counts as 0", undefined, { step: "0.5" }, "Increase", "0.5"],
    [
      "the down button stops at the minimum",
      "0.1",
      { min: "0.1", step: "0.1" },
      "Decrease",
      null,
    ],
    [
      "rounds the sum to the step's decimals",
      0.2,
      { step: "0.1" },
      "Increase",
      "0.3",
    ],
    ["0.7 + 0.1 reads 0.8", "0.7", { step: "0.1" }, "Increase", "0.8"],
    ["rounds a step down as well", "0.3", { step: "0.1" }, "Decrease", "0.2"],
    [
      "keeps the finer digits of the value",
      "0.0625",
      { step: "0.125" },
      "Increase",
      "0.1875",
    ],
    [
      "a thickness step from 0.06",
      "0.06",
      { min: "0.001", step: "0.001" },
      "Increase",
      "0.061",
    ],
    ["whole steps stay whole", "215", { step: "1" }, "Decrease", "214"],
    [
      "the maximum is not passed",
      "1000",
      { min: "50", max: "1000", step: "1" },
      "Increase",
      null,
    ],
    [
      "the maximum itself is reachable",
      "999",
      { min: "50", max: "1000", step: "1" },
      "Increase",
      "1000",
    ],
    [
      "the minimum itself is reachable",
      "51",
      { min: "50", max: "1000", step: "1" },
      "Decrease",
      "50",
    ],
    ["no step means 1", "4", {}, "Increase", "5"],
    ["step 0 means 1", "4", { step: "0" }, "Decrease", "3"],
    [
      "a step that is not a number means 1",
      "4",
      { step: "abc" },
      "Increase",
      "5",
    ],
    [
      "text that is not a number counts as 0",
      "abc",
      { min: "0" },
      "Increase",
      "1",
    ],
    ["no bounds go below zero", "0", {}, "Decrease", "-1"],
  ])("%s", (_, value, limits, button, expected) => {
    const onChange = press(value, limits, button);
    if (expected === null) {
      expect(onChange).not.toHaveBeenCalled();
      return;
    }
    expect(onChange).toHaveBeenCalledTimes(1);
    const event = onChange.mock.calls[0][0];
    expect(event.target).toMatchObject({
      value: expected,
      name: "width",
      type: "number",
    });
  });

  it("passes typing through as the field's own change event", () => {
    const onChange = vi.fn();
    render(<Input value="" onChange={onChange} />);
    fireEvent.change(screen.getByRole("spinbutton"), {
      target: { value: "12" },
    });
    expect(onChange).toHaveBeenCalledTimes(1);
    expect(onChange.mock.calls[0][0].target).toBe(
      screen.getByRole("spinbutton"),
    );
  });

  it("puts the caller's width and height classes on the box, the rest on the field", () => {
    render(<Input value={1} className="w-24 h-8 text-center" />);
    const field = screen.getByRole("spinbutton");
    const box = field.parentElement!;
    expect(box.className.split(" ")).toEqual(
      expect.arrayContaining(["w-24", "h-8"]),
    );
    expect(box.className).not.toMatch(/\bw-full\b|\bh-10\b/);
    expect(field.className).toMatch(/px-4 py-2 pr-8 text-center$/);
  });
});
