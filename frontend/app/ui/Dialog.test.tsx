import {
  act,
  fireEvent,
  render,
  screen,
  waitFor,
} from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ConfirmDialog } from "./ConfirmDialog";
import { Dialog, DialogHeader, DialogTitle } from "./Dialog";
import { DialogContent } from "./DialogContent";

function renderDialog(onOpenChange = vi.fn(), onClose = vi.fn()) {
  const view = render(
    <Dialog open onOpenChange={onOpenChange}>
      <DialogContent width={400} autoHeight onClose={onClose}>
        <DialogHeader>
          <DialogTitle>Title</DialogTitle>
        </DialogHeader>
      </DialogContent>
    </Dialog>,
  );
  return { ...view, onOpenChange, onClose, panel: screen.getByRole("dialog") };
}

function boxAt(left: number, top: number, width: number, height: number) {
  return {
    left,
    top,
    width,
    height,
    right: left + width,
    bottom: top + height,
    x: left,
    y: top,
    toJSON: () => ({}),
  } as DOMRect;
}

// Gives the panel a size and keeps its box in step with where the drag put it.
function sizePanel(panel: HTMLElement, width: number, height: number) {
  vi.spyOn(panel, "getBoundingClientRect").mockImplementation(() =>
    boxAt(
      parseFloat(panel.style.left) || 100,
      parseFloat(panel.style.top) || 100,
      width,
      height,
    ),
  );
}

function dragHeader(
  from: { x: number; y: number },
  to: { x: number; y: number },
) {
  const header = screen.getByText("Title").closest("[data-dialog-header]")!;
  fireEvent.mouseDown(header, { button: 0, clientX: from.x, clientY: from.y });
  fireEvent.mouseMove(document, { clientX: to.x, clientY: to.y });
  fireEvent.mouseUp(document, { clientX: to.x, clientY: to.y });
}

describe("Dialog", () => {
  afterEach(() => vi.restoreAllMocks());

  it("closes on Escape while open and stops listening once closed", () => {
    const { onOpenChange, rerender } = renderDialog();
    fireEvent.keyDown(document, { key: "Escape" });
    expect(onOpenChange).toHaveBeenCalledWith(false);

    rerender(<Dialog open={false} onOpenChange={onOpenChange} />);
    onOpenChange.mockClear();
    fireEvent.keyDown(document, { key: "Escape" });
    expect(onOpenChange).not.toHaveBeenCalled();
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it.each([
    [
      "half beyond the right edge",
      400,
      300,
      { x: 1000, y: 200 },
      { x: 624, y: 200 },
    ],
    ["beyond the bottom left", 400, 300, { x: -150, y: 700 }, { x: 0, y: 468 }],
    ["taller than the window", 400, 900, { x: 300, y: 50 }, { x: 300, y: 0 }],
    ["wider than the window", 1200, 300, { x: 200, y: 100 }, { x: 0, y: 100 }],
  ])(
    "springs back inside the window when dropped %s",
    (_, width, height, drop, rest) => {
      Object.assign(window, { innerWidth: 1024, innerHeight: 768 });
      const { panel } = renderDialog();
      sizePanel(panel, width, height);
      // The press lands 10 px into the panel, so the panel's corner follows the pointer less 10 px.
      dragHeader({ x: 110, y: 110 }, { x: drop.x + 10, y: drop.y + 10 });
      expect(panel.style.left).toBe(`${rest.x}px`);
      expect(panel.style.top).toBe(`${rest.y}px`);
      expect(panel.style.transition).toBe("all 0.2s ease-out");
    },
  );

  it("follows the pointer without bounds or transition while dragging", () => {
    const { panel } = renderDialog();
    sizePanel(panel, 400, 300);
    const header = screen.getByText("Title").closest("[data-dialog-header]")!;
    fireEvent.mouseDown(header, { button: 0, clientX: 110, clientY: 110 });
    expect(document.body.style.userSelect).toBe("none");
    expect(document.body.style.cursor).toBe("grabbing");
    fireEvent.mouseMove(document, { clientX: 5000, clientY: -40 });
    expect(panel.style.left).toBe("4990px");
    expect(panel.style.top).toBe("-50px");
    expect(panel.style.transition).toBe("none");
    fireEvent.mouseUp(document);
    expect(document.body.style.userSelect).toBe("");
    expect(document.body.style.cursor).toBe("");
  });

  it("never starts a drag from the close button, whose click closes", () => {
    const { panel, onClose } = renderDialog();
    sizePanel(panel, 400, 300);
    const close = screen.getByRole("button", { name: "Close" });
    vi.spyOn(close, "getBoundingClientRect").mockReturnValue(
      boxAt(460, 116, 40, 40),
    );
    const strip = panel.querySelector("[data-dialog-drag-strip]")!;

    fireEvent.mouseDown(close, { button: 0, clientX: 470, clientY: 120 });
    // The drag strip under the button's rectangle does not start one either.
    fireEvent.mouseDown(strip, { button: 0, clientX: 480, clientY: 130 });
    fireEvent.mouseMove(document, { clientX: 900, clientY: 600 });
    expect(panel.style.left).toBe("");
    expect(document.body.style.userSelect).toBe("");

    fireEvent.click(close);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("ignores other buttons and starts centred again when shown anew", async () => {
    const onOpenChange = vi.fn();
    const content = (show: boolean) => (
      <Dialog open onOpenChange={onOpenChange}>
        <DialogContent width={400} show={show}>
          <DialogHeader>
            <DialogTitle>Title</DialogTitle>
          </DialogHeader>
        </DialogContent>
      </Dialog>
    );
    const { rerender } = render(content(true));
    const header = screen.getByText("Title").closest("[data-dialog-header]")!;
    fireEvent.mouseDown(header, { button: 2, clientX: 110, clientY: 110 });
    fireEvent.mouseMove(document, { clientX: 300, clientY: 300 });
    expect(screen.getByRole("dialog").style.left).toBe("");

    sizePanel(screen.getByRole("dialog"), 400, 300);
    dragHeader({ x: 110, y: 110 }, { x: 210, y: 210 });
    expect(screen.getByRole("dialog").style.left).toBe("200px");

    act(() => rerender(content(false)));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    act(() => rerender(content(true)));
    expect(screen.getByRole("dialog").style.left).toBe("");
  });
});

describe("ConfirmDialog", () => {
  const props = {
    title: "Delete photo",
    message: "Really?",
    confirmText: "Delete",
    cancelText: "Cancel",
    type: "danger" as const,
  };

  it("ignores Escape and reports each way out", () => {
    const onConfirm = vi.fn();
    const onCancel = vi.fn();
    render(
      <ConfirmDialog
        isOpen
        {...props}
        onConfirm={onConfirm}
        onCancel={onCancel}
      />,
    );
    fireEvent.keyDown(document, { key: "Escape" });
    expect(onCancel).not.toHaveBeenCalled();
    expect(screen.getByRole("alertdialog")).toBeInTheDocument();

    fireEvent.click(screen.getByTestId("alert-backdrop"));
    fireEvent.click(screen.getByRole("button", { name: "Close" }));
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect(onCancel).toHaveBeenCalledTimes(3);
    fireEvent.click(screen.getByRole("button", { name: "Delete" }));
    expect(onConfirm).toHaveBeenCalledTimes(1);
    // It never closes itself.
    expect(screen.getByRole("alertdialog")).toBeInTheDocument();
  });

  it("renders nothing while closed", () => {
    render(
      <ConfirmDialog
        isOpen={false}
        {...props}
        onConfirm={vi.fn()}
        onCancel={vi.fn()}
      />,
    );
    expect(screen.queryByRole("alertdialog")).toBeNull();
  });
});
