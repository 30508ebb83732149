import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { ToggleSwitch } from "./ToggleSwitch";

describe("ToggleSwitch", () => {
  it("reports a click on its text and shows only what the caller passes", () => {
    const onChange = vi.fn();
    const { rerender } = render(
      <ToggleSwitch checked={false} onChange={onChange} label="Use ICC" />,
    );
    const box = screen.getByRole("checkbox", { name: "Use ICC" });
    expect(screen.getByTestId("switch-track")).toHaveClass("bg-gray-300");
    expect(screen.getByTestId("switch-knob")).toHaveClass("left-0.5");

    fireEvent.click(screen.getByText("Use ICC"));
    expect(onChange).toHaveBeenCalledWith(true);
    expect(box).not.toBeChecked();
    expect(screen.getByTestId("switch-knob")).toHaveClass("left-0.5");

    rerender(<ToggleSwitch checked onChange={onChange} label="Use ICC" />);
    expect(box).toBeChecked();
    expect(screen.getByTestId("switch-track")).toHaveClass("bg-apple-blue");
    expect(screen.getByTestId("switch-knob")).toHaveClass("left-4");
  });

  it("reports false when an on switch is clicked on its track", () => {
    const onChange = vi.fn();
    render(<ToggleSwitch checked onChange={onChange} label="Enhance" />);
    fireEvent.click(screen.getByTestId("switch-track"));
    expect(onChange).toHaveBeenCalledWith(false);
  });
});
