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
import { cutAtWord } from "./textCut";
import { toastDisplayMs } from "./toastLifetime";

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
    act(() => api.showInfo("second"));
    advance(400);
    act(() => api.showToast("success", "third", "done"));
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

  it("keep a failure of several lines until it has been read, or until it is closed", () => {
    const message =
      "Failed to load image: Premature end of input file\nThe photo is damaged";
    act(() => api.showError("Print Failed", message));
    const lifetime = toastDisplayMs({
      type: "error",
      title: "Print Failed",
      message,
    });
    advance(lifetime - 1);
    expect(screen.getByRole("status")).toHaveAttribute("data-phase", "shown");
    expect(screen.getByText(/The photo is damaged/)).toBeInTheDocument();
    advance(1);
    expect(screen.getByRole("status")).toHaveAttribute("data-phase", "leaving");
    advance(300);
    expect(screen.queryAllByRole("status")).toHaveLength(0);

    act(() => api.showWarning("Print Error", "Please select a photo"));
    advance(3000);
    fireEvent.click(screen.getByRole("button", { name: "Close" }));
    advance(300);
    expect(screen.queryAllByRole("status")).toHaveLength(0);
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

describe("notification lifetime", () => {
  const text = (characters: number) => "x".repeat(characters);
  it.each([
    ["success", "Print Success", "Print job sent successfully!", 2000],
    ["info", "Upload Complete", text(400), 2000],
    ["error", "Print Failed", "short", 8000],
    ["warning", "Print Error", "Please select a photo and printer", 8000],
    ["error", text(20), text(180), 2000 + 200 * 60],
    ["warning", text(10), undefined, 8000],
    ["error", text(100), text(300), 2000 + 400 * 60],
  ] as const)("%s %j / %j stays %d ms", (type, title, message, expected) => {
    expect(toastDisplayMs({ type, title, message })).toBe(expected);
  });
});

describe("cutAtWord", () => {
  it.each([
    ["short enough", 20, "short enough"],
    ["Premature end of input file", 22, "Premature end of…"],
    ["Premature end of input file", 24, "Premature end of input…"],
    ["Premature end of input file", 23, "Premature end of input…"],
    ["Premature  end", 13, "Premature…"],
    ["one-single-very-long-word", 10, "one-singl…"],
    ["exactly ten", 11, "exactly ten"],
  ])("%j within %d reads %j", (text, limit, expected) => {
    const cut = cutAtWord(text, limit);
    expect(cut).toBe(expected);
    if (cut !== text) expect(cut.length).toBeLessThanOrEqual(limit);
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
