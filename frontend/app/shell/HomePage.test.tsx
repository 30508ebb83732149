import {
  act,
  cleanup,
  fireEvent,
  screen,
  waitFor,
} from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell } from "./testing/fakeShell";
import { answerCommands } from "./testing/homeCommands";
import {
  DEFAULT_FRAME_SIZE,
  DEFAULT_FRAME_SIZES,
  DEFAULT_MAT_BOARD,
} from "../catalog/catalogOptions";
import { DEFAULT_PRINT_SETTINGS } from "../print/printSettings";
import { latest, printer, resetStandIns } from "./testing/homeStandIns";
import { renderHome } from "./testing/renderHome";

vi.mock(
  "../library/PhotoLibraryPanel",
  async () => (await import("./testing/homeStandIns")).libraryPanelModule,
);
vi.mock(
  "../library/LibraryProvider",
  async () => (await import("./testing/homeStandIns")).libraryProviderModule,
);
vi.mock(
  "../catalog/PreviewPanel",
  async () => (await import("./testing/homeStandIns")).previewPanelModule,
);
vi.mock(
  "../print/PrinterSettingsPanel",
  async () => (await import("./testing/homeStandIns")).printerPanelModule,
);
vi.mock(
  "../editor/CanvasArea",
  async () => (await import("./testing/homeStandIns")).canvasModule,
);
vi.mock(
  "../library/thumbnailCache",
  async () => (await import("./testing/homeStandIns")).thumbnailModule,
);
vi.mock(
  "../print/printComposition",
  async () => (await import("./testing/homeStandIns")).compositionModule,
);

const middleButton = () =>
  screen.getByRole("button", { name: /^(Maximize|Restore)$/ });

describe("HomePage window frame", () => {
  let shell: ReturnType<typeof installFakeShell>;
  beforeEach(() => {
    shell = installFakeShell();
    answerCommands(shell.fake, {});
    resetStandIns();
  });
  afterEach(() => {
    shell.uninstall();
    vi.restoreAllMocks();
  });

  it("follows the window's maximized state only through resize events", async () => {
    renderHome();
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
    renderHome();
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
    renderHome();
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
    renderHome();
    const maximizeWarnings = () =>
      warn.mock.calls.filter(
        ([line]) => line === "Failed to read window maximize state:",
      );
    await waitFor(() => expect(maximizeWarnings()).toHaveLength(2));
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
    const { unmount } = renderHome();
    unmount();
    await act(async () => subscribed(stop));
    expect(stop).toHaveBeenCalledTimes(1);
  });

  it("ends the subscription when the page goes", async () => {
    const { unmount } = renderHome();
    await waitFor(() => expect(shell.resizeHandlers.size).toBe(1));
    unmount();
    expect(shell.resizeHandlers.size).toBe(0);
  });

  it.each([
    ["Minimize", "minimize_window"],
    ["Close", "close_window"],
  ])("sends %s to the shell", async (tooltip, command) => {
    renderHome();
    fireEvent.click(screen.getByTitle(tooltip));
    expect(shell.fake.invoke).toHaveBeenCalledWith(command, undefined);
  });

  it("opens Help and About without changing the panel", async () => {
    renderHome();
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
    renderHome();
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

const stored = (key: string) => {
  const text = window.localStorage.getItem(key);
  return text === null ? undefined : JSON.parse(text);
};

describe("HomePage choices", () => {
  let shell: ReturnType<typeof installFakeShell>;
  beforeEach(() => {
    window.localStorage.clear();
    shell = installFakeShell();
    resetStandIns();
  });
  afterEach(() => {
    shell.uninstall();
    vi.restoreAllMocks();
  });

  const start = async (answers: Parameters<typeof answerCommands>[1] = {}) => {
    answerCommands(shell.fake, answers);
    renderHome();
    await act(async () => {});
  };
  const choosePanel = (name: string) =>
    act(() => fireEvent.click(screen.getByTitle(name)));

  it("starts from the defaults and takes the default printer", async () => {
    await start({
      get_printers_cross_platform: () => [
        printer("Office"),
        printer("Lab", true),
      ],
    });
    await choosePanel("Preview");
    expect(latest.preview.selectedFrameSize).toEqual(DEFAULT_FRAME_SIZE);
    expect(latest.preview.selectedMatBoard).toEqual(DEFAULT_MAT_BOARD);
    expect(latest.preview.selectedMatWidth).toBe(0);
    expect(latest.preview.printSettings).toEqual({
      ...DEFAULT_PRINT_SETTINGS,
      printer_name: "Lab",
    });
    expect(stored("lumbrix_settings")).toEqual({
      ...DEFAULT_PRINT_SETTINGS,
      printer_name: "Lab",
    });
  });

  it("writes a restored record back with the defaults filled in", async () => {
    window.localStorage.setItem(
      "lumbrix_settings",
      JSON.stringify({ printer_name: "Office", paper_width_mm: 210 }),
    );
    await start({ get_printers_cross_platform: () => [printer("Office")] });
    expect(stored("lumbrix_settings")).toEqual({
      ...DEFAULT_PRINT_SETTINGS,
      printer_name: "Office",
      paper_width_mm: 210,
    });
  });

  it.each([
    ["a frame size that is not a record", "lumbrix_frame_size", "42"],
    ["a mat board without colour", "lumbrix_mat_board", '{"name":"Odd"}'],
    ["a negative mat width", "lumbrix_mat_width", "-1"],
    ["a print record that is a list", "lumbrix_settings", "[1,2]"],
  ])("falls back to the default for %s", async (_, key, text) => {
    window.localStorage.setItem(key, text);
    await start();
    await choosePanel("Preview");
    expect(latest.preview).toMatchObject({
      selectedFrameSize: DEFAULT_FRAME_SIZE,
      selectedMatBoard: DEFAULT_MAT_BOARD,
      selectedMatWidth: 0,
      printSettings: DEFAULT_PRINT_SETTINGS,
    });
  });

  it("keeps list and printer when the printer query fails, and refreshes on request", async () => {
    let installed = false;
    await start({
      get_printers_cross_platform: () => {
        if (!installed) throw new Error("Failed to get printer buffer size");
        return [printer("Lab", true)];
      },
    });
    await choosePanel("Print");
    expect(latest.print.printers).toEqual([]);
    expect(latest.print.printSettings.printer_name).toBe("");
    installed = true;
    await act(async () => latest.print.onRefreshPrinters());
    expect(latest.print.printers).toEqual([printer("Lab", true)]);
    expect(latest.print.printSettings.printer_name).toBe("Lab");
  });

  it.each([
    ["no mat", null, null, null, 0, 0],
    [
      "a 0.75-inch mat",
      DEFAULT_MAT_BOARD,
      0.75,
      DEFAULT_MAT_BOARD,
      0.75,
      19.05,
    ],
    [
      "a board without widths",
      DEFAULT_MAT_BOARD,
      undefined,
      DEFAULT_MAT_BOARD,
      0,
      0,
    ],
    [
      "a width that is not a number",
      DEFAULT_MAT_BOARD,
      Number.NaN,
      DEFAULT_MAT_BOARD,
      0,
      0,
    ],
  ])(
    "stores the choice of %s",
    async (_, board, width, keptBoard, keptWidth, border) => {
      await start();
      await choosePanel("Preview");
      await act(async () => latest.preview.onMatBoardChange(board, width));
      expect(latest.preview.selectedMatBoard).toEqual(keptBoard);
      expect(latest.preview.selectedMatWidth).toBe(keptWidth);
      expect(latest.preview.printSettings.border_mm).toBeCloseTo(border, 9);
      expect(stored("lumbrix_mat_board")).toEqual(keptBoard);
      expect(stored("lumbrix_mat_width")).toBe(keptWidth);
    },
  );

  it("restores a stored frame size on the next start", async () => {
    const large = DEFAULT_FRAME_SIZES[4];
    await start();
    await choosePanel("Preview");
    await act(async () => latest.preview.onFrameSizeChange(large));
    expect(stored("lumbrix_frame_size")).toEqual(large);
    cleanup();
    await start();
    await choosePanel("Preview");
    expect(latest.preview.selectedFrameSize).toEqual(large);
  });

  it("takes a canvas report as the photo size only beyond 0.1 mm", async () => {
    await start();
    const report = (innerWidth_mm: number, innerHeight_mm: number) =>
      act(async () =>
        latest.canvas.onViewportComputed({
          innerX_mm: 0,
          innerY_mm: 0,
          innerWidth_mm,
          innerHeight_mm,
          imageScale: 1,
          offsetX_mm: 0,
          offsetY_mm: 0,
        }),
      );
    await report(127.05, 177.85);
    expect(latest.canvas.printSettings).toMatchObject({
      photo_width_mm: 127,
      photo_height_mm: 177.8,
    });
    const first = latest.canvas.savedViewport;
    await report(127.2, 177.8);
    expect(latest.canvas.printSettings).toMatchObject({
      photo_width_mm: 127.2,
      photo_height_mm: 177.8,
    });
    expect(latest.canvas.savedViewport).not.toBe(first);
    const held = latest.canvas.savedViewport;
    await report(127.25, 177.8);
    expect(latest.canvas.savedViewport).toBe(held);
  });

  it("shows the paper in the Print panel and sizes the photo to the frame's opening", async () => {
    await start();
    await choosePanel("Preview");
    await act(async () =>
      latest.preview.onMatBoardChange(DEFAULT_MAT_BOARD, 2),
    );
    await choosePanel("Print");
    expect(latest.print.printSettings).toMatchObject({
      photo_width_mm: 101.6,
      photo_height_mm: 152.4,
    });
    expect(latest.canvas).toMatchObject({
      selectedFrameSize: {
        name: "Print Preview",
        width_mm: 215.9,
        height_mm: 279.4,
      },
      originalFrameSize: DEFAULT_FRAME_SIZE,
      selectedMatBoard: null,
      selectedMatWidth: null,
    });
  });

  it("asks the shell to take the system frame off the window", async () => {
    await start();
    expect(shell.fake.invoke).toHaveBeenCalledWith(
      "get_platform_info",
      undefined,
    );
    expect(shell.fake.invoke).toHaveBeenCalledWith("set_window_decorations", {
      decorations: false,
    });
  });

  it("only warns when the frame cannot be taken off", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    await start({
      set_window_decorations: () => {
        throw new Error("no window");
      },
    });
    expect(warn).toHaveBeenCalledWith(
      "Failed to setup window decorations:",
      "no window",
    );
  });
});
