import {
  act,
  fireEvent,
  render,
  screen,
  waitFor,
} from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { HomePage } from "./HomePage";
import { installFakeShell } from "./testing/fakeShell";

const middleButton = () =>
  screen.getByRole("button", { name: /^(Maximize|Restore)$/ });

describe("HomePage window frame", () => {
  let shell: ReturnType<typeof installFakeShell>;
  beforeEach(() => {
    shell = installFakeShell();
  });
  afterEach(() => {
    shell.uninstall();
    vi.restoreAllMocks();
  });

  it("follows the window's maximized state only through resize events", async () => {
    render(<HomePage />);
    await waitFor(() => expect(shell.resizeHandlers.size).toBe(1));
    expect(middleButton()).toHaveAttribute("title", "Maximize");

    fireEvent.click(middleButton());
    expect(shell.fake.invoke).toHaveBeenCalledWith(
      "toggle_maximize",
      undefined,
    );
    shell.fake.window.isMaximized.mockResolvedValue(true);
    await act(async () => {});
    expect(middleButton()).toHaveAttribute("title", "Maximize");

    await act(async () => shell.resize());
    expect(middleButton()).toHaveAttribute("title", "Restore");
  });

  it("keeps the last state when a question fails", async () => {
    shell.fake.window.isMaximized.mockResolvedValue(true);
    render(<HomePage />);
    await waitFor(() =>
      expect(middleButton()).toHaveAttribute("title", "Restore"),
    );
    shell.fake.window.isMaximized.mockRejectedValue("window gone");
    await act(async () => shell.resize());
    expect(middleButton()).toHaveAttribute("title", "Restore");
  });

  it.each([
    ["the first question", "isMaximized"],
    ["the subscription", "onResized"],
  ] as const)("warns when %s fails", async (_, failing) => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    shell.fake.window[failing].mockRejectedValue("refused");
    render(<HomePage />);
    await waitFor(() =>
      expect(warn).toHaveBeenCalledWith(
        "Failed to read window maximize state:",
        "refused",
      ),
    );
  });

  it("warns and still draws the frame when the bridge lacks the window services", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    Object.assign(shell.fake, { window: {} });
    render(<HomePage />);
    await waitFor(() => expect(warn).toHaveBeenCalledTimes(2));
    expect(warn).toHaveBeenCalledWith(
      "Failed to read window maximize state:",
      expect.any(TypeError),
    );
    expect(middleButton()).toHaveAttribute("title", "Maximize");
  });

  it("ends a subscription that arrives after the page is gone", async () => {
    const stop = vi.fn();
    let subscribed!: (stop: () => void) => void;
    shell.fake.window.onResized.mockReturnValue(
      new Promise((resolve) => (subscribed = resolve)),
    );
    const { unmount } = render(<HomePage />);
    unmount();
    await act(async () => subscribed(stop));
    expect(stop).toHaveBeenCalledTimes(1);
  });

  it("ends the subscription when the page goes", async () => {
    const { unmount } = render(<HomePage />);
    await waitFor(() => expect(shell.resizeHandlers.size).toBe(1));
    unmount();
    expect(shell.resizeHandlers.size).toBe(0);
  });

  it.each([
    ["Minimize", "minimize_window"],
    ["Close", "close_window"],
  ])("sends %s to the shell", async (tooltip, command) => {
    render(<HomePage />);
    fireEvent.click(screen.getByTitle(tooltip));
    expect(shell.fake.invoke).toHaveBeenCalledWith(command, undefined);
  });

  it("opens Help and About without changing the panel", async () => {
    render(<HomePage />);
    fireEvent.click(screen.getByTitle("Preview"));
    fireEvent.click(screen.getByTitle("Help"));
    fireEvent.click(screen.getByTitle("About"));
    expect(screen.getByText("Quick Start Guide")).toBeInTheDocument();
    expect(screen.getByRole("dialog", { name: "About" })).toBeInTheDocument();
    expect(screen.getByTitle("Preview")).toHaveAttribute(
      "aria-pressed",
      "true",
    );
  });

  it("keeps the page as high as the window", () => {
    const root = document.createElement("div");
    root.id = "root";
    document.body.appendChild(root);
    render(<HomePage />);
    for (const element of [root, document.body, document.documentElement]) {
      element.style.height = "";
    }
    for (const event of ["fullscreenchange", "webkitfullscreenchange"]) {
      root.style.height = "";
      fireEvent(document, new Event(event));
      expect(root.style.height).toBe("100%");
    }
    fireEvent(window, new Event("resize"));
    expect(document.body.style.height).toBe("100%");
    expect(document.documentElement.style.height).toBe("100%");
    root.remove();
  });
});
