import {
  act,
  fireEvent,
  render,
  renderHook,
  screen,
} from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useToast, type ToastApi } from "./toastContext";
import { ToastProvider } from "./ToastProvider";

let api: ToastApi;
function Grab() {
  api = useToast();
  return null;
}

const titles = () =>
  screen
    .queryAllByRole("status")
    .map((item) => item.querySelector("p")!.textContent);
const advance = (ms: number) => act(() => vi.advanceTimersByTime(ms));

describe("notifications", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    render(
      <ToastProvider>
        <Grab />
      </ToastProvider>,
    );
  });
  afterEach(() => vi.useRealTimers());

  it("stack in the order raised and each leaves 2300 ms after it came", () => {
    act(() => api.showSuccess("first", "saved"));
    advance(400);
    act(() => api.showError("second"));
    advance(400);
    act(() => api.showToast("warning", "third", "careful"));
    expect(titles()).toEqual(["first", "second", "third"]);

    advance(2299 - 800);
    expect(titles()).toEqual(["first", "second", "third"]);
    advance(1);
    expect(titles()).toEqual(["second", "third"]);
    advance(400);
    expect(titles()).toEqual(["third"]);
    advance(399);
    expect(titles()).toEqual(["third"]);
    advance(1);
    expect(screen.queryAllByRole("status")).toHaveLength(0);
  });

  it("slide in after 10 ms and start leaving after 2000 ms", () => {
    act(() => api.showInfo("hello"));
    const toast = () => screen.getByRole("status");
    expect(toast()).toHaveAttribute("data-phase", "entering");
    advance(10);
    expect(toast()).toHaveAttribute("data-phase", "shown");
    advance(1990);
    expect(toast()).toHaveAttribute("data-phase", "leaving");
  });

  it("leave 300 ms after their close button is pressed", () => {
    act(() => api.showWarning("soon gone", "message"));
    advance(100);
    fireEvent.click(screen.getByRole("button", { name: "Close" }));
    expect(screen.getByRole("status")).toHaveAttribute("data-phase", "leaving");
    advance(300);
    expect(screen.queryAllByRole("status")).toHaveLength(0);
  });
});

describe("useToast", () => {
  it("throws outside a provider", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    expect(() => renderHook(() => useToast())).toThrow(
      new Error("useToast must be used within a ToastProvider"),
    );
  });
});
