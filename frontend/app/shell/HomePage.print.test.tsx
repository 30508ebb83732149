import { act, fireEvent, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  DEFAULT_FRAME_SIZE,
  DEFAULT_MAT_BOARD,
} from "../catalog/catalogOptions";
import type { CropRect, LibraryPhoto } from "../library/libraryPhoto";
import { installFakeShell } from "./testing/fakeShell";
import { answerCommands } from "./testing/homeCommands";
import {
  composition,
  latest,
  libraryPhoto,
  printer,
  resetStandIns,
  thumbnails,
} from "./testing/homeStandIns";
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

const CROP: CropRect = {
  x: 0.1,
  y: 0.2,
  width: 0.5,
  height: 0.6,
  rotate: 0,
  rotated: false,
};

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

async function start(answers: Parameters<typeof answerCommands>[1] = {}) {
  answerCommands(shell.fake, {
    get_printers_cross_platform: () => [printer("Lab", true)],
    read_file_as_base64: () => "ORIGINAL",
    ...answers,
  });
  renderHome();
  await act(async () => {});
}

const select = (photo: LibraryPhoto) =>
  act(async () => latest.library.onSelectPhoto(photo));
const choosePanel = (name: string) =>
  act(() => fireEvent.click(screen.getByTitle(name)));
const commandsCalled = () => shell.fake.invoke.mock.calls.map(([name]) => name);

describe("HomePage photo selection and edits", () => {
  it("selects a photo with its thumbnail as image", async () => {
    await start();
    await select(libraryPhoto("a"));
    expect(latest.canvas.selectedPhoto).toMatchObject({
      id: "a",
      dataUrl: "data:image/jpeg;base64,/thumbs/a.jpg",
    });
  });

  it("warns and selects the photo without image when its thumbnail is empty", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    thumbnails.getThumbnailFromFile.mockResolvedValueOnce(null);
    await start();
    await select(libraryPhoto("a"));
    expect(latest.canvas.selectedPhoto).toMatchObject({ id: "a", dataUrl: "" });
    expect(warn).toHaveBeenCalledWith(
      "HomePage: Failed to load thumbnail, returning photo without dataUrl",
    );
  });

  it("ends on the photo chosen last when thumbnails arrive out of order", async () => {
    const answers: Record<string, (url: string) => void> = {};
    thumbnails.getThumbnailFromFile.mockImplementation(
      (path) => new Promise((resolve) => (answers[path] = resolve)),
    );
    await start();
    await select(libraryPhoto("a"));
    await select(libraryPhoto("b"));
    await act(async () => answers["/thumbs/b.jpg"]("data:b"));
    await act(async () => answers["/thumbs/a.jpg"]("data:a"));
    expect(latest.canvas.selectedPhoto).toMatchObject({
      id: "b",
      dataUrl: "data:b",
    });
  });

  it("keeps the edits when the selected photo is chosen again, and drops them for another", async () => {
    await start();
    const a = libraryPhoto("a");
    await select(a);
    await act(async () =>
      latest.canvas.onImageCrop("data:image/jpeg;base64,CUT", CROP),
    );
    await select(a);
    expect(latest.canvas.selectedPhoto.operationState.cropRect).toEqual(CROP);
    await select(libraryPhoto("b"));
    await select(a);
    expect(latest.canvas.selectedPhoto.operationState.cropRect).toBeUndefined();
    expect(latest.canvas.selectedPhoto.dataUrl).toBe(
      "data:image/jpeg;base64,/thumbs/a.jpg",
    );
  });

  it("keeps every crop in order, each cut from the one before", async () => {
    await start();
    await select(libraryPhoto("a"));
    const second = { ...CROP, x: 0, width: 0.5 };
    await act(async () =>
      latest.canvas.onImageCrop("data:image/jpeg;base64,ONE", CROP),
    );
    await act(async () =>
      latest.canvas.onImageCrop("data:image/jpeg;base64,TWO", second),
    );
    expect(latest.canvas.selectedPhoto).toMatchObject({
      dataUrl: "data:image/jpeg;base64,TWO",
      operationState: { cropRect: second, cropSteps: [CROP, second] },
    });
  });

  it("clears the selection when the selected photo is removed", async () => {
    await start();
    await select(libraryPhoto("a"));
    await act(async () => latest.library.onPhotoDeleted("b"));
    expect(latest.canvas.selectedPhoto?.id).toBe("a");
    await act(async () => latest.library.onPhotoDeleted("a"));
    expect(latest.canvas.selectedPhoto).toBeNull();
  });

  it.each(["", "blob:xyz", "   "])(
    "refuses the crop result %j",
    async (dataUrl) => {
      await start();
      await select(libraryPhoto("a"));
      await act(async () => latest.canvas.onImageCrop(dataUrl, CROP));
      expect(await screen.findByText("Crop Failed")).toBeInTheDocument();
      expect(
        screen.getByText("Invalid cropped image data"),
      ).toBeInTheDocument();
      expect(
        latest.canvas.selectedPhoto.operationState.cropRect,
      ).toBeUndefined();
    },
  );

  it("mirrors the adjustments into the record and resets photo and record together", async () => {
    await start();
    await select(libraryPhoto("a"));
    await act(async () =>
      latest.canvas.onImageAdjustmentsChange({
        brightness: 10,
        contrast: -5,
        saturation: 20,
      }),
    );
    await act(async () =>
      latest.canvas.onImageCrop("data:image/jpeg;base64,CUT", CROP),
    );
    expect(latest.canvas.printSettings).toMatchObject({
      brightness: 10,
      contrast: -5,
      saturation: 20,
    });
    expect(latest.canvas.selectedPhoto.operationState.adjustments).toEqual({
      brightness: 10,
      contrast: -5,
      saturation: 20,
    });

    await act(async () => latest.canvas.onImageReset());
    expect(thumbnails.clearFileCache).toHaveBeenCalledWith("/thumbs/a.jpg");
    expect(latest.canvas.printSettings).toMatchObject({
      brightness: 0,
      contrast: 0,
      saturation: 0,
    });
    expect(latest.canvas.selectedPhoto).toMatchObject({
      dataUrl: "data:image/jpeg;base64,/thumbs/a.jpg",
      operationState: {
        adjustments: { brightness: 0, contrast: 0, saturation: 0 },
      },
    });
    expect(latest.canvas.selectedPhoto.operationState.cropRect).toBeUndefined();
    expect(latest.canvas.shouldResetCanvas).toBe(true);
  });

  it("lays the page out again on entering Print, on a paper change and on coming back", async () => {
    await start();
    await select(libraryPhoto("a"));
    const resets = () => {
      const requested = latest.canvas.shouldResetCanvas;
      if (requested) act(() => latest.canvas.onCanvasResetComplete());
      return requested;
    };
    expect(resets()).toBe(false);
    await choosePanel("Print");
    expect(resets()).toBe(true);
    await act(async () =>
      latest.print.onSettingsChange({
        ...latest.print.printSettings,
        dpi: 600,
      }),
    );
    expect(resets()).toBe(false);
    await act(async () =>
      latest.print.onSettingsChange((s: object) => ({
        ...s,
        paper_width_mm: 210,
        paper_height_mm: 297,
      })),
    );
    expect(resets()).toBe(true);
    await choosePanel("Library");
    await choosePanel("Print");
    expect(resets()).toBe(true);
  });
});

describe("HomePage print", () => {
  const press = () => act(async () => latest.print.onPrintClick());
  // A frame window with the photo dragged 3 mm right and 2 mm up.
  const report = {
    innerX_mm: 0,
    innerY_mm: 0,
    innerWidth_mm: 150,
    innerHeight_mm: 200,
    imageScale: 1,
    offsetX_mm: 3,
    offsetY_mm: -2,
  };

  it("warns and sends nothing without a printer", async () => {
    await start({ get_printers_cross_platform: () => [] });
    await select(libraryPhoto("a"));
    await choosePanel("Print");
    await press();
    expect(await screen.findByText("Print Error")).toBeInTheDocument();
    expect(
      screen.getByText("Please select a photo and printer"),
    ).toBeInTheDocument();
    expect(commandsCalled()).not.toContain("print_photo_cross_platform");
  });

  it("tells the panel what each printer search found, and that it is searching", async () => {
    let answer!: (printers: unknown) => void;
    await start({ get_printers_cross_platform: () => [] });
    await choosePanel("Print");
    expect(latest.print.printerSearch).toEqual({ state: "found", count: 0 });
    answerCommands(shell.fake, {
      get_printers_cross_platform: () =>
        new Promise((resolve) => (answer = resolve)),
    });
    act(() => latest.print.onRefreshPrinters());
    expect(latest.print.printerSearch).toEqual({ state: "searching" });
    await act(async () => answer([printer("Lab", true), printer("Desk")]));
    expect(latest.print.printerSearch).toEqual({ state: "found", count: 2 });
    answerCommands(shell.fake, {
      get_printers_cross_platform: () => {
        throw new Error("Failed to enumerate printers: No such file");
      },
    });
    await act(async () => latest.print.onRefreshPrinters());
    expect(latest.print.printerSearch).toEqual({ state: "failed" });
    expect(latest.print.printers).toHaveLength(2);
  });

  it("composes the stored original with the edits and prints it", async () => {
    let finish!: () => void;
    await start({
      print_photo_cross_platform: () =>
        new Promise<void>((resolve) => (finish = resolve)),
    });
    const photo = libraryPhoto("a", { format: "png" });
    await select(photo);
    await choosePanel("Print");
    await press();
    expect(latest.print.isPrinting).toBe(true);
    expect(shell.fake.invoke).toHaveBeenCalledWith("read_file_as_base64", {
      filePath: "/photos/a.jpg",
    });
    const [source, state, settings, frame, viewport] =
      composition.mock.calls[0];
    expect(source.photo).toBe("data:image/png;base64,ORIGINAL");
    // Read again, the photo is read anew from its file.
    expect(await source.again()).toBe("data:image/png;base64,ORIGINAL");
    expect(
      commandsCalled().filter((name) => name === "read_file_as_base64"),
    ).toHaveLength(2);
    expect(state).toEqual(photo.operationState);
    expect(settings).toMatchObject({ printer_name: "Lab" });
    expect(frame).toEqual({
      width_mm: DEFAULT_FRAME_SIZE.width_mm,
      height_mm: DEFAULT_FRAME_SIZE.height_mm,
    });
    expect(viewport).toBeUndefined();
    expect(shell.fake.invoke).toHaveBeenCalledWith(
      "print_photo_cross_platform",
      {
        imageBase64: "PAGE",
        settings: latest.print.printSettings,
      },
    );
    await act(async () => finish());
    expect(shell.fake.invoke).toHaveBeenCalledWith("record_print_operation", {
      request: { photo_id: "a" },
    });
    expect(screen.getByText("Print Success")).toBeInTheDocument();
    expect(
      screen.getByText("Print job sent successfully!"),
    ).toBeInTheDocument();
    expect(latest.print.isPrinting).toBe(false);
  });

  it("names the page a worker posted to the application instead of sending it", async () => {
    composition.mockResolvedValueOnce({ posted: "page-7" });
    await start();
    await select(libraryPhoto("a"));
    await choosePanel("Print");
    await press();
    expect(await screen.findByText("Print Success")).toBeInTheDocument();
    expect(shell.fake.invoke).toHaveBeenCalledWith(
      "print_photo_cross_platform",
      { settings: latest.print.printSettings },
      { imageBase64: "page-7" },
    );
  });

  it.each([
    [
      "a photo held only in memory",
      { file_path: "" },
      {},
      "Print failed: Error: Photo file path is not available",
    ],
    [
      "a refused print",
      {},
      {
        print_photo_cross_platform: () => {
          throw new Error("Printer name is required");
        },
      },
      "Print failed: Printer name is required",
    ],
    [
      "an unreadable original",
      {},
      {
        read_file_as_base64: () => {
          throw new Error("Failed to read file: gone");
        },
      },
      "Print failed: Failed to read file: gone",
    ],
  ])("reports %s as a failed print", async (_, change, answers, message) => {
    await start(answers);
    await select(libraryPhoto("a", change));
    await choosePanel("Print");
    await press();
    expect(await screen.findByText("Print Failed")).toBeInTheDocument();
    expect(screen.getByText(message)).toBeInTheDocument();
    expect(commandsCalled()).not.toContain("record_print_operation");
    expect(latest.print.isPrinting).toBe(false);
  });

  it("refuses what the back end's check refuses before reading or composing anything", async () => {
    const cause = "printer Lab does not take 508 × 762 mm paper";
    await start({
      check_print_cross_platform: () => {
        throw new Error(cause);
      },
    });
    await select(libraryPhoto("a"));
    await choosePanel("Print");
    await press();
    expect(await screen.findByText("Print Failed")).toBeInTheDocument();
    expect(screen.getByText(`Print failed: ${cause}`)).toBeInTheDocument();
    expect(shell.fake.invoke).toHaveBeenCalledWith(
      "check_print_cross_platform",
      { settings: latest.print.printSettings },
    );
    expect(commandsCalled()).not.toContain("read_file_as_base64");
    expect(commandsCalled()).not.toContain("print_photo_cross_platform");
    expect(composition).not.toHaveBeenCalled();
    expect(latest.print.isPrinting).toBe(false);
  });

  it("sends nothing when the page cannot be composed, and says why", async () => {
    composition.mockRejectedValueOnce(new Error("Failed to load image"));
    await start();
    await select(libraryPhoto("a"));
    await choosePanel("Print");
    await press();
    expect(await screen.findByText("Print Failed")).toBeInTheDocument();
    expect(
      screen.getByText("Print failed: Error: Failed to load image"),
    ).toBeInTheDocument();
    expect(commandsCalled()).not.toContain("print_photo_cross_platform");
    expect(latest.print.isPrinting).toBe(false);
  });

  it("prints Auto Enhance while the canvas shows it, keeping the adjustments", async () => {
    await start();
    await select(libraryPhoto("a"));
    const adjustments = { brightness: 10, contrast: -5, saturation: 20 };
    await act(async () => latest.canvas.onImageAdjustmentsChange(adjustments));
    await act(async () => latest.canvas.onAutoEnhanceChange(true));
    await choosePanel("Print");
    await press();
    expect(composition.mock.calls[0][1]).toMatchObject({
      autoEnhance: true,
      adjustments,
    });
    await act(async () => latest.canvas.onAutoEnhanceChange(false));
    await press();
    expect(composition.mock.calls[1][1]).toMatchObject({
      autoEnhance: false,
      adjustments,
    });
  });

  // The 8 × 10 in frame is 203.2 mm wide: a 4 in mat on each side leaves no opening.
  it.each([
    [4, "Mat Width is too large for the selected Frame Size"],
    [3.9, null],
  ])(
    "with a mat of %f in the canvas, the Print panel and Print say: %s",
    async (width, refusal) => {
      await start();
      await select(libraryPhoto("a"));
      await choosePanel("Preview");
      await act(async () =>
        latest.preview.onMatBoardChange(DEFAULT_MAT_BOARD, width),
      );
      expect(latest.canvas.matError).toBe(refusal);
      await choosePanel("Print");
      expect(latest.print.printRefusal).toBe(refusal);
      await press();
      if (!refusal) {
        expect(await screen.findByText("Print Success")).toBeInTheDocument();
        return;
      }
      expect(await screen.findByText("Print Failed")).toBeInTheDocument();
      expect(
        screen.getByText(`Print failed: Error: ${refusal}`),
      ).toBeInTheDocument();
      expect(commandsCalled()).not.toContain("read_file_as_base64");
      expect(commandsCalled()).not.toContain("print_photo_cross_platform");
      expect(latest.print.isPrinting).toBe(false);
    },
  );

  it("still reports success when the print cannot be recorded", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    await start({
      record_print_operation: () => {
        throw new Error("Database not initialized");
      },
    });
    await select(libraryPhoto("a"));
    await choosePanel("Print");
    await press();
    expect(await screen.findByText("Print Success")).toBeInTheDocument();
    expect(warn).toHaveBeenCalledWith(
      "Failed to record print operation:",
      "Database not initialized",
    );
  });

  it("centres another photo: the offsets belong to the photo they were reported for", async () => {
    await start();
    await select(libraryPhoto("a"));
    await act(async () => latest.canvas.onViewportComputed(report));
    await select(libraryPhoto("b"));
    expect(latest.canvas.savedViewport).toEqual({
      ...report,
      offsetX_mm: 0,
      offsetY_mm: 0,
    });
    await choosePanel("Print");
    await press();
    expect(composition.mock.calls[0][4]).toMatchObject({
      innerWidth_mm: 150,
      offsetX_mm: 0,
      offsetY_mm: 0,
    });
    // The same report from the new photo's canvas is its own.
    await act(async () => latest.canvas.onViewportComputed(report));
    expect(latest.canvas.savedViewport).toEqual(report);
  });

  // The 8 × 10 in frame without a mat, as the canvas shows it before and after a landscape
  // picture turns it; the photo dragged 3 mm right in the unturned frame.
  const unturned = { ...report, innerWidth_mm: 203.2, innerHeight_mm: 254 };
  const turned = { ...unturned, innerWidth_mm: 254, innerHeight_mm: 203.2 };
  it.each(["Library", "Print"])(
    "prints the frame a new picture turned, in the %s panel, before the canvas reports it",
    async (panel) => {
      await start();
      await select(libraryPhoto("a"));
      await act(async () => latest.canvas.onViewportComputed(unturned));
      await choosePanel(panel);
      await act(async () => latest.canvas.onFrameTurnChange(true));
      if (panel === "Library") await choosePanel("Print");
      await press();
      const [, , settings, , viewport] = composition.mock.calls[0];
      expect(settings).toMatchObject({
        photo_width_mm: 254,
        photo_height_mm: 203.2,
      });
      expect(viewport).toMatchObject({ offsetX_mm: 0, offsetY_mm: 0 });
      expect(latest.print.printSettings).toMatchObject({
        photo_width_mm: 254,
        photo_height_mm: 203.2,
      });
      // The turned frame's own report is the photo's again, its drag printed.
      await act(async () => latest.canvas.onViewportComputed(turned));
      await press();
      expect(composition.mock.calls.at(-1)![4]).toEqual(turned);
    },
  );

  it("prints the next photo in the frame's own shape, whatever the last photo turned", async () => {
    await start();
    await select(libraryPhoto("a"));
    await act(async () => latest.canvas.onFrameTurnChange(true));
    await act(async () => latest.canvas.onViewportComputed(turned));
    await select(libraryPhoto("b"));
    await choosePanel("Print");
    await press();
    expect(composition.mock.calls[0][2]).toMatchObject({
      photo_width_mm: 203.2,
      photo_height_mm: 254,
    });
  });

  it("passes the canvas's last report to the composition", async () => {
    await start();
    await select(libraryPhoto("a"));
    await act(async () => latest.canvas.onViewportComputed(report));
    await choosePanel("Print");
    await press();
    expect(composition.mock.calls[0][4]).toEqual(report);
    expect(composition.mock.calls[0][2]).toMatchObject({
      photo_width_mm: 150,
      photo_height_mm: 200,
    });
  });
});
