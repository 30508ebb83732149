import { act, fireEvent, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import {
  DEFAULT_FRAME_SIZE,
  DEFAULT_MAT_BOARD,
} from "../catalog/catalogOptions";
import type { CanvasAreaProps } from "./CanvasArea";
import {
  button,
  CROP,
  finishLoad,
  flushReports,
  hook,
  konva,
  lastReport,
  loads,
  PAPER_FRAME,
  PHOTO,
  renderCanvas,
  installCanvasDoubles,
  settings,
  stage,
  stageSides,
} from "./canvasTestDoubles";

installCanvasDoubles();

const fills = (color: string) =>
  document.querySelectorAll(`[data-kind="rect"][data-fill="${color}"]`).length;

function expectReport(
  actual: object | undefined,
  expected: Record<string, number>,
) {
  expect(actual).toBeDefined();
  for (const [key, value] of Object.entries(expected)) {
    expect((actual as Record<string, number>)[key], key).toBeCloseTo(value, 5);
  }
}

async function chooseZoom(choice: string) {
  fireEvent.click(button("Fit"));
  fireEvent.mouseDown(screen.getByRole("option", { name: choice }));
}

describe("CanvasArea stage size", () => {
  // jsdom's window is 1024 × 768 and the area is never measured: 752 × 698 are available, so
  // Fit takes min(704 / 203.2, 650 / 254, 3.78) = 650 / 254 and the stage is 520 × 650.
  it("fits the frame into the window's estimate and follows the zoom", async () => {
    renderCanvas();
    expect(stageSides()[0]).toBeCloseTo(520, 5);
    expect(stageSides()[1]).toBeCloseTo(650, 5);
    await chooseZoom("100%");
    expect(stageSides()[0]).toBeCloseTo(768.096, 5);
    expect(stageSides()[1]).toBeCloseTo(960.12, 5);
  });

  it("recomputes 10 ms after a resize of the window", () => {
    renderCanvas();
    vi.spyOn(window, "innerHeight", "get").mockReturnValue(578);
    fireEvent(window, new Event("resize"));
    act(() => vi.advanceTimersByTime(9));
    expect(stageSides()[1]).toBeCloseTo(650, 5);
    // 578 − 70 − 48 = 460 px for 254 mm.
    act(() => vi.advanceTimersByTime(1));
    expect(stageSides()[1]).toBeCloseTo(460, 5);
  });

  it("uses 800 × 600 without a frame size", () => {
    renderCanvas({ selectedFrameSize: null });
    expect(stageSides()).toEqual([800, 600]);
  });
});

describe("CanvasArea loading and reports", () => {
  it("loads the photo behind the overlay, reports after the placement and reveals it 300 ms later", async () => {
    const { props } = renderCanvas();
    expect(loads.map((load) => load.url)).toEqual([PHOTO.dataUrl]);
    expect(screen.getByText("Loading image...")).toBeInTheDocument();
    expect(stage()).toHaveStyle({ opacity: "0" });
    await finishLoad(0, 800, 1000);
    expect(screen.getByTestId("photo")).toBeInTheDocument();
    expect(props.onViewportComputed).not.toHaveBeenCalled();
    flushReports();
    expectReport(lastReport(props), {
      innerX_mm: 0,
      innerY_mm: 0,
      innerWidth_mm: 203.2,
      innerHeight_mm: 254,
      offsetX_mm: 0,
      offsetY_mm: 0,
    });
    act(() => vi.advanceTimersByTime(299));
    expect(stage()).toHaveStyle({ opacity: "0" });
    act(() => vi.advanceTimersByTime(1));
    expect(stage()).toHaveStyle({ opacity: "1" });
    expect(screen.queryByTestId("canvas-overlay")).toBeNull();
  });

  it.each([
    [
      "the hook's processed image",
      { processedImageUrl: "data:image/jpeg;base64,DONE" },
      PHOTO,
      "data:image/jpeg;base64,DONE",
    ],
    ["the photo's data URL", {}, PHOTO, PHOTO.dataUrl],
    [
      "the best other source",
      {},
      {
        ...PHOTO,
        dataUrl: "  ",
        thumbnailDataUrl: "data:image/jpeg;base64,THUMB",
      },
      "data:image/jpeg;base64,THUMB",
    ],
  ])("shows %s", (_name, state, photo, url) => {
    Object.assign(hook.state, state);
    renderCanvas({ selectedPhoto: photo });
    expect(loads.map((load) => load.url)).toEqual([url]);
  });

  it.each([
    ["a picture that fails to decode", PHOTO, 1],
    ["a photo without any source", { ...PHOTO, dataUrl: "" }, 0],
  ])("ends the loading state for %s", async (_name, photo, loadCount) => {
    const error = vi
      .spyOn(console, "error")
      .mockImplementation(() => undefined);
    renderCanvas({ selectedPhoto: photo });
    expect(loads).toHaveLength(loadCount);
    if (loadCount) await act(async () => loads[0].reject());
    expect(error).toHaveBeenCalledWith("Failed to load image");
    expect(stage()).toHaveStyle({ opacity: "1" });
    expect(screen.getByTestId("canvas-overlay")).toHaveClass("opacity-0");
    expect(screen.queryByTestId("photo")).toBeNull();
  });

  it("ignores a load that a newer source has superseded", async () => {
    const { rerender } = renderCanvas();
    hook.state.processedImageUrl = "data:image/jpeg;base64,NEW";
    rerender({});
    expect(loads).toHaveLength(2);
    await finishLoad(1, 800, 1000);
    await finishLoad(0, 1600, 1200);
    expect(stageSides()[0]).toBeLessThan(stageSides()[1]);
  });

  it("keeps the shown picture until a new source has loaded, and loads the same one once", async () => {
    const { rerender } = renderCanvas();
    await finishLoad(0, 800, 1000);
    act(() => vi.advanceTimersByTime(300));
    rerender({ selectedPhoto: { ...PHOTO } });
    expect(loads).toHaveLength(1);
    hook.state.processedImageUrl = "data:image/jpeg;base64,ADJUSTED";
    rerender({});
    expect(loads).toHaveLength(2);
    expect(konva.image?.image).toEqual({ width: 800, height: 1000 });
    expect(stage()).toHaveStyle({ opacity: "1" });
    await finishLoad(1, 400, 500);
    expect(konva.image?.image).toEqual({ width: 400, height: 500 });
  });

  it("says over the stage why the frame and mat cannot be printed", async () => {
    const reason = "Mat Width is too large for the selected Frame Size";
    const { rerender } = renderCanvas({
      selectedMatBoard: DEFAULT_MAT_BOARD,
      selectedMatWidth: 4,
      matError: reason,
    });
    await finishLoad(0, 800, 1000);
    expect(screen.getByRole("alert")).toHaveTextContent(reason);
    rerender({ selectedMatWidth: 1, matError: null });
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("reports the mat's opening", async () => {
    const { props } = renderCanvas({
      selectedMatBoard: DEFAULT_MAT_BOARD,
      selectedMatWidth: 1,
    });
    await finishLoad(0, 800, 1000);
    flushReports();
    expectReport(lastReport(props), {
      innerX_mm: 25.4,
      innerY_mm: 25.4,
      innerWidth_mm: 152.4,
      innerHeight_mm: 203.2,
    });
    expect(fills(DEFAULT_MAT_BOARD.color)).toBe(5);
  });

  it("places again and reports when the home page answers with a new print size", async () => {
    const { props, rerender } = renderCanvas();
    await finishLoad(0, 800, 1000);
    flushReports();
    rerender({
      savedViewport: lastReport(props),
      printSettings: settings({ photo_width_mm: 203.2, photo_height_mm: 254 }),
    });
    flushReports();
    expect(props.onViewportComputed).toHaveBeenCalledTimes(2);
    rerender({ savedViewport: { ...lastReport(props)! } });
    flushReports();
    expect(props.onViewportComputed).toHaveBeenCalledTimes(2);
  });
});

describe("CanvasArea frame turning", () => {
  // Every report of the new picture is of the frame as it is shown, never of the frame before
  // the turn: the home page may print from any of them.
  it.each([
    ["a landscape photo turns the portrait frame", 1600, 1200, 254, 203.2],
    ["a square photo leaves it", 1000, 1000, 203.2, 254],
    ["a portrait photo leaves it", 1200, 1600, 203.2, 254],
  ])("%s", async (_name, width, height, innerWidth, innerHeight) => {
    const { props } = renderCanvas();
    await finishLoad(0, width, height);
    flushReports();
    const reports = vi.mocked(props.onViewportComputed!).mock.calls;
    expect(reports.length).toBeGreaterThan(0);
    for (const [report] of reports) {
      expectReport(report, {
        innerWidth_mm: innerWidth,
        innerHeight_mm: innerHeight,
      });
    }
    const isTurned = innerWidth > innerHeight;
    expect(vi.mocked(props.onFrameTurnChange!).mock.calls).toEqual(
      isTurned ? [[true]] : [],
    );
  });

  // In the print preview the stage shows the paper; a new picture is still compared with the
  // chosen 8 × 10 in frame, and the editing view shows the frame as that comparison turned it.
  it.each([
    [
      "a portrait photo on landscape paper leaves it",
      1200,
      1600,
      "Landscape",
      false,
    ],
    [
      "a landscape photo on portrait paper turns it",
      1600,
      1200,
      "Portrait",
      true,
    ],
  ])("%s", async (_name, width, height, orientation, isTurned) => {
    const paper =
      orientation === "Landscape"
        ? { ...PAPER_FRAME, width_mm: 279.4, height_mm: 215.9 }
        : PAPER_FRAME;
    const { props, rerender } = renderCanvas({
      selectedFrameSize: paper,
      printSettings: settings({
        orientation: orientation as "Portrait" | "Landscape",
        paper_width_mm: paper.width_mm,
        paper_height_mm: paper.height_mm,
      }),
    });
    await finishLoad(0, width, height);
    flushReports();
    expect(props.onViewportComputed).not.toHaveBeenCalled();
    expect(props.onFrameTurnChange).toHaveBeenCalledTimes(isTurned ? 1 : 0);
    rerender({ selectedFrameSize: DEFAULT_FRAME_SIZE });
    const [stageWidth, stageHeight] = stageSides();
    expect(stageWidth > stageHeight).toBe(isTurned);
  });

  it("follows a crop result's shape and passes the crop on", async () => {
    const { props, rerender } = renderCanvas();
    await finishLoad(0, 1600, 1200);
    fireEvent.click(button("Crop & Rotate"));
    expect(screen.getByTestId("crop-dialog")).toHaveAttribute(
      "data-landscape",
      "true",
    );
    fireEvent.click(button("Apply crop"));
    expect(props.onImageCrop).toHaveBeenCalledWith(
      "data:image/jpeg;base64,CROP",
      CROP,
    );
    expect(props.onFrameTurnChange).toHaveBeenLastCalledWith(CROP.rotated);
    expect(stageSides()[0]).toBeLessThan(stageSides()[1]);
    rerender({
      selectedPhoto: { ...PHOTO, dataUrl: "data:image/jpeg;base64,CROP" },
    });
    await finishLoad(1, 1600, 1200);
    expect(stageSides()[0]).toBeGreaterThan(stageSides()[1]);
  });
});

describe("CanvasArea print preview", () => {
  const preview = {
    selectedFrameSize: PAPER_FRAME,
    originalFrameSize: DEFAULT_FRAME_SIZE,
    printSettings: settings({
      photo_width_mm: 152.4,
      photo_height_mm: 203.2,
      orientation: "Landscape",
    }),
  };

  it("draws the paper with the frame's marks and reports nothing", async () => {
    const { props } = renderCanvas(preview);
    await finishLoad(0, 1200, 1600);
    flushReports();
    expect(stageSides()[0]).toBeGreaterThan(stageSides()[1]);
    expect(fills("#ff0000")).toBe(8);
    expect(props.onViewportComputed).not.toHaveBeenCalled();
  });

  it("draws no marks when the photo fills the frame", async () => {
    renderCanvas({
      ...preview,
      printSettings: settings({ photo_width_mm: 254, photo_height_mm: 203.2 }),
    });
    await finishLoad(0, 1200, 1600);
    expect(fills("#ff0000")).toBe(0);
  });
});

describe("CanvasArea reset requests", () => {
  it("completes at once without a photo", () => {
    const { props } = renderCanvas({
      selectedPhoto: null,
      shouldResetCanvas: true,
    });
    expect(props.onCanvasResetComplete).toHaveBeenCalledTimes(1);
  });

  it("hides and clears the stage for 200 ms, then places the photo again and completes", async () => {
    const { props, rerender } = renderCanvas();
    await finishLoad(0, 800, 1000);
    act(() => vi.advanceTimersByTime(300));
    flushReports();
    rerender({ shouldResetCanvas: true });
    expect(screen.queryByTestId("photo")).toBeNull();
    expect(stage()).toHaveStyle({ opacity: "0" });
    expect(screen.getByText("Loading image...")).toBeInTheDocument();
    act(() => vi.advanceTimersByTime(199));
    expect(props.onCanvasResetComplete).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(1));
    expect(props.onCanvasResetComplete).toHaveBeenCalledTimes(1);
    expect(screen.getByTestId("photo")).toBeInTheDocument();
    expect(stage()).toHaveStyle({ opacity: "1" });
    flushReports();
    expect(props.onViewportComputed).toHaveBeenCalledTimes(2);
  });

  it("starts again when the photo changes while the request stands", async () => {
    const { props, rerender } = renderCanvas({ shouldResetCanvas: true });
    act(() => vi.advanceTimersByTime(150));
    await finishLoad(0, 800, 1000);
    act(() => vi.advanceTimersByTime(150));
    expect(props.onCanvasResetComplete).not.toHaveBeenCalled();
    rerender({});
    act(() => vi.advanceTimersByTime(50));
    expect(props.onCanvasResetComplete).toHaveBeenCalledTimes(1);
    expect(screen.getByTestId("photo")).toBeInTheDocument();
  });
});

describe("CanvasArea drag offsets", () => {
  // A 900 × 1000 picture in the 8 × 10 in frame at Fit (650 / 254 px per mm) fills the height
  // and overhangs 32.5 px, 12.7 mm, on each side; it fits the height exactly.
  const MAX_OFFSET_MM = 12.7;
  const dragTo = (x: number, y: number) =>
    act(() =>
      konva.image!.onDragEnd({
        target: { x: () => x, y: () => y, position: vi.fn() },
      }),
    );
  const reportedOffset = (props: CanvasAreaProps) => {
    flushReports();
    return [lastReport(props)!.offsetX_mm!, lastReport(props)!.offsetY_mm!];
  };

  async function dragged() {
    const view = renderCanvas();
    await finishLoad(0, 900, 1000);
    dragTo(10, 5);
    return view;
  }

  it("reports the offsets of the drag as put back inside the window", async () => {
    const { props } = await dragged();
    const [x, y] = reportedOffset(props);
    expect(x).toBeCloseTo(MAX_OFFSET_MM, 5);
    expect(y).toBeCloseTo(0, 5);
  });

  const newPicture = async (width: number, height: number) => {
    hook.state.processedImageUrl = "data:image/jpeg;base64,NEW";
    renderAgain({});
    await finishLoad(1, width, height);
  };
  let renderAgain: (more: Partial<CanvasAreaProps>) => void;

  it.each([
    ["a zoom", () => chooseZoom("100%"), MAX_OFFSET_MM],
    ["a new picture of the photo", () => newPicture(900, 1000), MAX_OFFSET_MM],
    ["the home page's answer", null, MAX_OFFSET_MM],
    [
      "a visit to the print preview",
      () => {
        renderAgain({ selectedFrameSize: PAPER_FRAME });
        renderAgain({ selectedFrameSize: DEFAULT_FRAME_SIZE });
      },
      MAX_OFFSET_MM,
    ],
    [
      "another frame",
      () =>
        renderAgain({
          selectedFrameSize: {
            ...DEFAULT_FRAME_SIZE,
            name: "8×10 custom",
            height_mm: 260,
          },
        }),
      0,
    ],
    [
      "another mat",
      () =>
        renderAgain({
          selectedMatBoard: DEFAULT_MAT_BOARD,
          selectedMatWidth: 0.25,
        }),
      0,
    ],
    [
      "a turn of the frame by a landscape picture",
      () => newPicture(1600, 1200),
      0,
    ],
    [
      "Reset Photo",
      () => {
        fireEvent.click(button("Reset"));
        fireEvent.click(button("Reset Photo"));
        // The home page's reset request, as it answers a confirmed reset.
        renderAgain({ shouldResetCanvas: true });
        act(() => vi.advanceTimersByTime(200));
      },
      0,
    ],
  ])("the offset after %s", async (_name, change, expected) => {
    const { props, rerender } = await dragged();
    renderAgain = rerender;
    flushReports();
    // The home page keeps the drag's report and hands it back, as it does.
    rerender({ savedViewport: lastReport(props) });
    await change?.();
    expect(reportedOffset(props)[0]).toBeCloseTo(expected, 5);
  });

  it("shows the kept offsets in the print preview and reports a drag there", async () => {
    const { props, rerender } = await dragged();
    flushReports();
    rerender({
      savedViewport: lastReport(props),
      selectedFrameSize: PAPER_FRAME,
      printSettings: settings({ photo_width_mm: 203.2, photo_height_mm: 254 }),
    });
    const [stageWidth, stageHeight] = stageSides();
    const pxPerMm = stageHeight / PAPER_FRAME.height_mm;
    const shift = () =>
      (konva.image!.x + konva.image!.width / 2 - stageWidth / 2) / pxPerMm;
    expect(shift()).toBeCloseTo(MAX_OFFSET_MM, 5);

    // Dragged to the far left: the photo's right edge on the window's.
    const windowRight = (stageWidth + 203.2 * pxPerMm) / 2;
    dragTo(windowRight - konva.image!.width - 50, 0);
    flushReports();
    expect(lastReport(props)).toEqual({
      ...props.savedViewport,
      offsetX_mm: expect.closeTo(-MAX_OFFSET_MM, 5),
      offsetY_mm: expect.closeTo(0, 5),
    });
  });
});

describe("CanvasArea dragging and panning", () => {
  it("snaps a dragged photo back to cover its window", async () => {
    renderCanvas();
    await finishLoad(0, 800, 1000);
    const position = vi.fn();
    act(() =>
      konva.image!.onDragEnd({
        target: { x: () => 40, y: () => -30, position },
      }),
    );
    expect(position).toHaveBeenCalledWith({ x: 0, y: 0 });
    expect(konva.image).toMatchObject({ x: 0, y: 0 });
  });

  it("pans a scrollable zoomed view instead of dragging the photo", async () => {
    const sizes = {
      scrollWidth: 2000,
      clientWidth: 800,
      scrollHeight: 2000,
      clientHeight: 600,
    };
    for (const [name, value] of Object.entries(sizes)) {
      vi.spyOn(
        HTMLElement.prototype,
        name as "scrollWidth",
        "get",
      ).mockImplementation(function (this: HTMLElement) {
        return this.dataset.testid === "canvas-view" ? value : 0;
      });
    }
    renderCanvas();
    await finishLoad(0, 800, 1000);
    expect(screen.getByTestId("photo")).toHaveAttribute(
      "data-draggable",
      "true",
    );
    await chooseZoom("200%");
    expect(screen.getByTestId("photo")).toHaveAttribute(
      "data-draggable",
      "false",
    );
    const view = screen.getByTestId("canvas-view");
    view.scrollLeft = 100;
    view.scrollTop = 50;
    fireEvent.mouseDown(stage(), { clientX: 300, clientY: 300 });
    expect(document.body.style.cursor).toBe("grabbing");
    fireEvent.mouseMove(document, { clientX: 260, clientY: 320 });
    expect([view.scrollLeft, view.scrollTop]).toEqual([140, 30]);
    fireEvent.mouseUp(document);
    expect(document.body.style.cursor).toBe("");
    fireEvent.mouseMove(document, { clientX: 0, clientY: 0 });
    expect(view.scrollLeft).toBe(140);
  });
});
