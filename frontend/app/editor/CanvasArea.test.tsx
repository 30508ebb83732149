import { act, fireEvent, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import {
  DEFAULT_FRAME_SIZE,
  DEFAULT_MAT_BOARD,
} from "../catalog/catalogOptions";
import {
  button,
  finishLoad,
  hook,
  konva,
  PHOTO,
  renderCanvas,
  installCanvasDoubles,
  settings,
  stage,
  toast,
} from "./canvasTestDoubles";

installCanvasDoubles();

describe("CanvasArea toolbar", () => {
  const EDIT_BUTTONS = ["Crop & Rotate", "Adjustments", "Reset"];
  it.each([
    [
      "no photo",
      { selectedPhoto: null },
      {},
      [true, true, true, true],
      "Auto Enhance",
      "No photo selected",
    ],
    [
      "an idle photo",
      {},
      {},
      [false, false, false, false],
      "Auto Enhance",
      "Intelligently enhance image for optimal print quality",
    ],
    [
      "processing",
      {},
      { isProcessing: true },
      [true, true, true, true],
      "Enhancing...",
      "Enhancing image...",
    ],
    [
      "auto-enhanced",
      {},
      { isAutoEnhanced: true },
      [false, false, false, false],
      "Restore",
      "Restore original image",
    ],
  ])("with %s", (_name, props, state, disabled, label, tooltip) => {
    Object.assign(hook.state, state);
    renderCanvas(props);
    const enhance = button(label);
    expect(enhance).toHaveAttribute("title", tooltip);
    expect(
      [...EDIT_BUTTONS.map(button), enhance].map((b) =>
        b.hasAttribute("disabled"),
      ),
    ).toEqual(disabled);
    expect(button("Fit")).toBeEnabled();
  });

  it("shows the empty view without a photo", () => {
    renderCanvas({ selectedPhoto: null });
    expect(
      screen.getByText("Choose a photo from the library to see the preview"),
    ).toBeVisible();
    expect(screen.queryByTestId("stage")).toBeNull();
  });

  it("opens the crop and adjustments dialogs", () => {
    renderCanvas();
    fireEvent.click(button("Crop & Rotate"));
    expect(screen.getByTestId("crop-dialog")).toBeInTheDocument();
    fireEvent.click(button("Adjustments"));
    expect(screen.queryByTestId("crop-dialog")).toBeNull();
    expect(screen.getByTestId("adjustments-dialog")).toBeInTheDocument();
  });
});

describe("CanvasArea reset confirmation", () => {
  it("resets the photo when confirmed", () => {
    const { props } = renderCanvas();
    fireEvent.click(button("Reset"));
    expect(
      screen.getByText(
        /clear all adjustments, enhancements, and crop settings/,
      ),
    ).toBeVisible();
    fireEvent.click(button("Reset Photo"));
    expect(props.onImageReset).toHaveBeenCalledTimes(1);
    // The screen drops its edits too, whatever data URL the reset photo comes back with.
    expect(hook.state.resetEdits).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole("alertdialog")).toBeNull();
  });

  it.each([
    ["Cancel", () => fireEvent.click(button("Cancel"))],
    ["the close button", () => fireEvent.click(button("Close"))],
    [
      "the backdrop",
      () => fireEvent.click(screen.getByTestId("alert-backdrop")),
    ],
  ])("only closes on %s", (_name, cancel) => {
    const { props } = renderCanvas();
    fireEvent.click(button("Reset"));
    cancel();
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(props.onImageReset).not.toHaveBeenCalled();
  });

  it("logs a reset that throws", () => {
    const error = vi
      .spyOn(console, "error")
      .mockImplementation(() => undefined);
    const failure = new Error("no photo");
    renderCanvas({
      onImageReset: () => {
        throw failure;
      },
    });
    fireEvent.click(button("Reset"));
    fireEvent.click(button("Reset Photo"));
    expect(error).toHaveBeenCalledWith(
      "CanvasArea: Failed to reset image:",
      failure,
    );
  });
});

describe("CanvasArea image hook", () => {
  it("passes its inputs in order", () => {
    const { props } = renderCanvas({
      selectedMatBoard: DEFAULT_MAT_BOARD,
      selectedMatWidth: 1,
    });
    expect(hook.args.slice(0, 6)).toEqual([
      PHOTO,
      props.onImageAdjustmentsChange,
      props.printSettings,
      DEFAULT_FRAME_SIZE,
      DEFAULT_MAT_BOARD,
      1,
    ]);
  });

  it.each([
    [
      "load",
      "Image Load Error",
      "Failed to load image after multiple attempts.",
    ],
    ["invalid", "Invalid Image", "The image data is corrupted"],
    ["enhancement", "Enhancement Error", "Auto enhancement failed."],
  ])("titles a %s failure %j", (cause, title, message) => {
    renderCanvas();
    act(() => hook.args[6](message, cause));
    expect(toast.showError).toHaveBeenCalledWith(title, message);
  });

  it("applies the print settings' adjustments once, 100 ms after the last change", () => {
    const { rerender } = renderCanvas();
    act(() => vi.advanceTimersByTime(100));
    expect(hook.state.applyAdjustments).toHaveBeenCalledTimes(1);
    rerender({ printSettings: settings({ brightness: 10 }) });
    act(() => vi.advanceTimersByTime(60));
    rerender({ printSettings: settings({ brightness: 10, contrast: 20 }) });
    act(() => vi.advanceTimersByTime(99));
    expect(hook.state.applyAdjustments).toHaveBeenCalledTimes(1);
    act(() => vi.advanceTimersByTime(1));
    expect(hook.state.applyAdjustments).toHaveBeenCalledTimes(2);
    expect(hook.state.applyAdjustments).toHaveBeenLastCalledWith({
      brightness: 10,
      contrast: 20,
      saturation: 0,
    });
  });

  it("does not apply adjustments before the library is ready, and logs a failed pass", () => {
    hook.state.isImageLibraryReady = false;
    const { rerender } = renderCanvas();
    act(() => vi.advanceTimersByTime(500));
    expect(hook.state.applyAdjustments).not.toHaveBeenCalled();
    const error = vi
      .spyOn(console, "error")
      .mockImplementation(() => undefined);
    const failure = new Error("no runtime");
    hook.state = {
      ...hook.state,
      isImageLibraryReady: true,
      applyAdjustments: () => {
        throw failure;
      },
    };
    rerender({});
    act(() => vi.advanceTimersByTime(100));
    expect(error).toHaveBeenCalledWith(
      "CanvasArea: Failed to apply adjustments:",
      failure,
    );
  });

  it.each([
    [true, 1, null],
    [
      false,
      0,
      [
        "Image Processing Not Ready",
        "Please wait for the image processing engine to initialize.",
      ],
    ],
  ])(
    "hands on dialog adjustments only when ready (%s)",
    (ready, calls, error) => {
      hook.state.isImageLibraryReady = ready;
      const { props } = renderCanvas();
      fireEvent.click(button("Adjustments"));
      fireEvent.click(button("Apply adjustments"));
      expect(props.onImageAdjustmentsChange).toHaveBeenCalledTimes(calls);
      if (calls) {
        expect(props.onImageAdjustmentsChange).toHaveBeenCalledWith({
          brightness: 10,
          contrast: 5,
          saturation: -5,
        });
      }
      expect(toast.showError.mock.calls).toEqual(error ? [error] : []);
    },
  );
});

describe("CanvasArea Auto Enhance", () => {
  it("refuses before the library is ready", () => {
    hook.state.isImageLibraryReady = false;
    renderCanvas();
    fireEvent.click(button("Auto Enhance"));
    expect(toast.showError).toHaveBeenCalledWith(
      "Image Library Not Ready",
      "Please wait for the image processing library to initialize.",
    );
    expect(hook.state.autoEnhance).not.toHaveBeenCalled();
    expect(button("Auto Enhance")).toBeEnabled();
  });

  it("keeps the photo shown while enhancing and until the enhanced picture has loaded, the buttons busy until 800 ms after", async () => {
    let settle = () => undefined as void;
    hook.state.autoEnhance = vi.fn(
      () => new Promise<void>((resolve) => (settle = resolve)),
    );
    const { rerender } = renderCanvas();
    await finishLoad(0, 800, 1000);
    act(() => vi.advanceTimersByTime(300));
    fireEvent.click(button("Auto Enhance"));
    const inSight = () => {
      expect(screen.queryByTestId("canvas-overlay")).toBeNull();
      expect(stage()).toHaveStyle({ opacity: "1" });
      expect(screen.getByTestId("photo")).toBeInTheDocument();
    };
    inSight();
    expect(
      [button("Enhancing..."), button("Adjustments"), button("Reset")].every(
        (b) => b.hasAttribute("disabled"),
      ),
    ).toBe(true);
    expect(button("Crop & Rotate")).toBeEnabled();
    hook.state.processedImageUrl = "data:image/jpeg;base64,ENHANCED";
    await act(async () => settle());
    rerender({});
    inSight();
    expect(konva.image?.image).toEqual({ width: 800, height: 1000 });
    await finishLoad(1, 400, 500);
    expect(konva.image?.image).toEqual({ width: 400, height: 500 });
    act(() => vi.advanceTimersByTime(799));
    expect(button("Enhancing...")).toBeDisabled();
    act(() => vi.advanceTimersByTime(1));
    expect(button("Auto Enhance")).toBeEnabled();
    inSight();
  });

  it("restores at once while auto-enhanced", () => {
    hook.state.isAutoEnhanced = true;
    renderCanvas();
    fireEvent.click(button("Restore"));
    expect(hook.state.restoreAutoEnhance).toHaveBeenCalledTimes(1);
    expect(hook.state.autoEnhance).not.toHaveBeenCalled();
  });
});
