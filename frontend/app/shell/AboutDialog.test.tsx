import {
  act,
  fireEvent,
  render,
  screen,
  waitFor,
} from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { AboutDialog } from "./AboutDialog";
import { ABOUT_URL } from "./config";
import { HelpDialog } from "./HelpDialog";
import { installFakeShell } from "./testing/fakeShell";

const linkButton = () =>
  screen.getByRole("button", { name: new URL(ABOUT_URL).host });

describe("AboutDialog", () => {
  afterEach(() => vi.restoreAllMocks());

  it("stays open on Escape and a click beside the card; its close button closes", () => {
    const onClose = vi.fn();
    render(<AboutDialog isOpen onClose={onClose} />);
    fireEvent.keyDown(document, { key: "Escape" });
    fireEvent.click(screen.getByRole("dialog").parentElement!);
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole("button", { name: "Close" }));
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("shows the product, its version and features, and nothing while closed", () => {
    const { rerender } = render(<AboutDialog isOpen onClose={vi.fn()} />);
    expect(screen.getByRole("img", { name: "Logo" })).toHaveAttribute(
      "src",
      "/logo.png",
    );
    expect(screen.getByText("Version 1.2.0")).toBeInTheDocument();
    expect(screen.getAllByRole("listitem")).toHaveLength(6);
    rerender(<AboutDialog isOpen={false} onClose={vi.fn()} />);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  describe("link", () => {
    const opened = () =>
      vi.spyOn(window, "open").mockImplementation(() => null);
    let shell: ReturnType<typeof installFakeShell> | null = null;
    afterEach(() => {
      shell?.uninstall();
      shell = null;
    });

    it("hands the address to the system's browser inside the shell", async () => {
      shell = installFakeShell();
      const open = opened();
      render(<AboutDialog isOpen onClose={vi.fn()} />);
      fireEvent.click(linkButton());
      await act(async () => {});
      expect(shell.fake.invoke).toHaveBeenCalledWith("open_external_url", {
        url: ABOUT_URL,
      });
      expect(open).not.toHaveBeenCalled();
    });

    it("falls back to a new window when the shell refuses", async () => {
      shell = installFakeShell();
      shell.fake.invoke.mockRejectedValue(
        "URL must start with http:// or https://",
      );
      const error = vi.spyOn(console, "error").mockImplementation(() => {});
      const open = opened();
      render(<AboutDialog isOpen onClose={vi.fn()} />);
      fireEvent.click(linkButton());
      await waitFor(() =>
        expect(open).toHaveBeenCalledWith(
          ABOUT_URL,
          "_blank",
          "noopener,noreferrer",
        ),
      );
      expect(error).toHaveBeenCalledWith(
        expect.stringContaining("falling back to window.open"),
        "URL must start with http:// or https://",
      );
    });

    it("opens a new window at once outside the shell", () => {
      const open = opened();
      render(<AboutDialog isOpen onClose={vi.fn()} />);
      const before = window.location.href;
      fireEvent.click(linkButton());
      expect(open).toHaveBeenCalledWith(
        ABOUT_URL,
        "_blank",
        "noopener,noreferrer",
      );
      expect(window.location.href).toBe(before);
    });
  });
});

describe("HelpDialog", () => {
  it("closes on Escape and by its close button", () => {
    const onClose = vi.fn();
    render(<HelpDialog isOpen onClose={onClose} />);
    expect(screen.getByText("Quick Start Guide")).toBeInTheDocument();
    fireEvent.keyDown(document, { key: "Escape" });
    fireEvent.click(screen.getByRole("button", { name: "Close" }));
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  it("renders nothing while closed", () => {
    render(<HelpDialog isOpen={false} onClose={vi.fn()} />);
    expect(screen.queryByText("Quick Start Guide")).toBeNull();
  });
});
