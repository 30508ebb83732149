import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { Select, type SelectOption } from "./Select";

const OPTIONS: SelectOption[] = [
  { value: "a", label: "Alpha" },
  { value: "b", label: "Beta", disabled: true },
  { value: "c", label: "Gamma", description: "third" },
  { value: "d", label: "Delta" },
];

function open(value?: string) {
  const onChange = vi.fn();
  render(
    <div>
      <Select
        options={OPTIONS}
        value={value}
        onChange={onChange}
        placeholder="Choose"
      />
      <p>outside</p>
    </div>,
  );
  fireEvent.click(screen.getByRole("button"));
  return onChange;
}

const keys = (...names: string[]) =>
  names.forEach((key) => fireEvent.keyDown(document, { key }));
const highlighted = () =>
  screen
    .queryAllByRole("option")
    .findIndex((item) => item.hasAttribute("data-highlighted"));

describe("Select", () => {
  it("shows the chosen option's label, else the placeholder", () => {
    const { rerender } = render(
      <Select
        options={OPTIONS}
        value="c"
        onChange={vi.fn()}
        placeholder="Choose"
      />,
    );
    expect(screen.getByRole("button")).toHaveTextContent("Gammathird");
    rerender(
      <Select
        options={OPTIONS}
        value="zz"
        onChange={vi.fn()}
        placeholder="Choose"
      />,
    );
    expect(screen.getByRole("button")).toHaveTextContent("Choose");
  });

  it.each([
    ["ArrowDown from nothing goes to the first", ["ArrowDown"], 0],
    ["ArrowUp from nothing goes to the last", ["ArrowUp"], 3],
    ["ArrowDown wraps from the last to the first", ["ArrowUp", "ArrowDown"], 0],
    ["ArrowUp wraps from the first to the last", ["ArrowDown", "ArrowUp"], 3],
    [
      "ArrowDown then ArrowDown on a disabled option draws no highlight",
      ["ArrowDown", "ArrowDown"],
      -1,
    ],
    [
      "the highlight moves on past a disabled option",
      ["ArrowDown", "ArrowDown", "ArrowDown"],
      2,
    ],
  ])("%s", (_, pressed, expected) => {
    open();
    keys(...pressed);
    expect(highlighted()).toBe(expected);
  });

  it("chooses with Enter and closes, clearing the highlight", () => {
    const onChange = open("a");
    keys("ArrowUp", "Enter");
    expect(onChange).toHaveBeenCalledWith("d");
    expect(screen.queryByRole("listbox")).toBeNull();
    fireEvent.click(screen.getByRole("button"));
    expect(highlighted()).toBe(-1);
  });

  it("leaves a disabled option unchosen by Enter and by the mouse", () => {
    const onChange = open();
    keys("ArrowDown", "ArrowDown", "Enter");
    fireEvent.mouseDown(screen.getByRole("option", { name: "Beta" }));
    fireEvent.mouseEnter(screen.getByRole("option", { name: "Beta" }));
    expect(onChange).not.toHaveBeenCalled();
    expect(screen.getByRole("listbox")).toBeInTheDocument();
    expect(highlighted()).toBe(-1);
  });

  it("chooses on the press, not the click", () => {
    const onChange = open();
    fireEvent.mouseDown(screen.getByText("Gamma"));
    expect(onChange).toHaveBeenCalledWith("c");
    expect(screen.queryByRole("listbox")).toBeNull();
  });

  it.each([
    ["Escape", () => keys("Escape")],
    ["a press outside", () => fireEvent.mouseDown(screen.getByText("outside"))],
    [
      "a second press on the control",
      () => fireEvent.click(screen.getByRole("button")),
    ],
  ])("closes on %s and then ignores the keys", (_, closeIt) => {
    const onChange = open();
    closeIt();
    expect(screen.queryByRole("listbox")).toBeNull();
    keys("ArrowDown", "Enter");
    expect(onChange).not.toHaveBeenCalled();
  });

  it("puts the list at the end of the body, 4 px below the control", () => {
    open();
    const list = screen.getByRole("listbox");
    expect(document.body.lastElementChild).toBe(list);
    expect(list.style.top).toBe("4px");
  });
});
