import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { DRAG_REGION_ATTRIBUTE, NO_DRAG_CLASS, TitleBar } from "./TitleBar";

function renderBar(isMaximized: boolean) {
  const handlers = {
    onMinimize: vi.fn(),
    onToggleMaximize: vi.fn(),
    onClose: vi.fn(),
  };
  render(<TitleBar title="Velmora" isMaximized={isMaximized} {...handlers} />);
  return handlers;
}

describe("TitleBar", () => {
  it.each([
    [false, "Maximize", "maximize"],
    [true, "Restore", "restore"],
  ])(
    "while maximized is %s the middle button says %s",
    (isMaximized, tooltip, glyph) => {
      renderBar(isMaximized);
      const middle = screen.getAllByRole("button")[1];
      expect(middle).toHaveAttribute("title", tooltip);
      expect(middle.querySelector("svg")).toHaveAttribute("data-glyph", glyph);
    },
  );

  it("calls each window callback from its button", () => {
    const handlers = renderBar(false);
    fireEvent.click(screen.getByTitle("Minimize"));
    fireEvent.click(screen.getByTitle("Maximize"));
    fireEvent.click(screen.getByTitle("Close"));
    expect(handlers.onMinimize).toHaveBeenCalledTimes(1);
    expect(handlers.onToggleMaximize).toHaveBeenCalledTimes(1);
    expect(handlers.onClose).toHaveBeenCalledTimes(1);
  });

  it("marks only the bar as the drag region and its buttons as no-drag", () => {
    renderBar(false);
    const title = screen.getByRole("heading", { name: "Velmora" });
    const bar = title.parentElement!;
    expect(bar).toHaveAttribute(DRAG_REGION_ATTRIBUTE);
    expect(
      document.querySelectorAll(`[${DRAG_REGION_ATTRIBUTE}]`),
    ).toHaveLength(1);
    for (const button of screen.getAllByRole("button")) {
      expect(button.closest(`.${NO_DRAG_CLASS}`)).not.toBeNull();
    }
    expect(title.closest(`.${NO_DRAG_CLASS}`)).toBeNull();
  });
});
