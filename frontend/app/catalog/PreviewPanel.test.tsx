import {
  fireEvent,
  render,
  screen,
  waitFor,
  within,
} from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DEFAULT_PRINT_SETTINGS } from "../print/printSettings";
import type { PanelName } from "../shell/panels";
import { SidePanel } from "../shell/SidePanel";
import { DEFAULT_FRAME_SIZE, DEFAULT_MAT_BOARD } from "./catalogOptions";
import {
  toFrameSizeOption,
  toMatBoardOption,
  type FrameSize,
  type MatBoard,
} from "./catalogRecords";
import { PreviewPanel } from "./PreviewPanel";
import {
  customBoard,
  customFrame,
  installCatalogShell,
  seededFrameSizes,
  seededMatBoards,
  storedFrameSize,
  storedMatBoard,
} from "./testing/catalogShell";

type Settings = Parameters<typeof PreviewPanel>[0]["printSettings"];

function panel(printSettings: Settings = DEFAULT_PRINT_SETTINGS) {
  return (
    <PreviewPanel
      selectedFrameSize={DEFAULT_FRAME_SIZE}
      onFrameSizeChange={vi.fn()}
      selectedMatBoard={DEFAULT_MAT_BOARD}
      selectedMatWidth={1}
      onMatBoardChange={vi.fn()}
      printSettings={printSettings}
    />
  );
}

const shownIn = (active: PanelName) => (
  <SidePanel activePanel={active} preview={panel()} />
);

function adjustment(label: string) {
  return screen.getByText(label).nextElementSibling?.textContent;
}

describe("PreviewPanel", () => {
  let shell: ReturnType<typeof installCatalogShell>;
  let frameRows: FrameSize[];
  beforeEach(() => {
    frameRows = seededFrameSizes();
    shell = installCatalogShell({
      get_all_frame_sizes: () => frameRows,
      get_all_mat_boards: () => seededMatBoards(),
      create_frame_size: (args) => {
        const request = args?.request as FrameSize;
        const option = customFrame(request.name, 9, 9, request.description);
        frameRows = [...frameRows, storedFrameSize(option, "new")];
        return null;
      },
      update_frame_size: (args) => {
        const request = args?.request as FrameSize;
        const option = customFrame(request.name, 9, 9, request.description);
        frameRows = frameRows.map((row) =>
          row.id === request.id ? storedFrameSize(option, row.id) : row,
        );
        return frameRows.find((row) => row.id === request.id);
      },
      delete_frame_size: (args) => {
        frameRows = frameRows.filter((row) => row.id !== args?.id);
        return null;
      },
    });
  });
  afterEach(() => {
    shell.uninstall();
    vi.restoreAllMocks();
  });

  it.each<[string, Settings, string[]]>([
    ["the defaults", DEFAULT_PRINT_SETTINGS, ["0", "0", "0"]],
    [
      "set values",
      { brightness: -20, contrast: 15, saturation: 7 },
      ["-20", "15", "7"],
    ],
    ["missing fields", { contrast: 5 }, ["0", "5", "0"]],
    ["no settings", null, ["0", "0", "0"]],
  ])("shows the print's adjustments for %s", async (_, settings, values) => {
    render(panel(settings));
    await screen.findByRole("button", { name: /4×6"/ });
    expect(["Brightness", "Contrast", "Saturation"].map(adjustment)).toEqual(
      values,
    );
  });

  it("opens each manager from its button and closes it again", async () => {
    render(panel());
    fireEvent.click(screen.getByTitle("Manage Frame Sizes"));
    expect(await screen.findByText("Frame Size Manager")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Close" }));
    expect(screen.queryByText("Frame Size Manager")).toBeNull();

    fireEvent.click(screen.getByTitle("Manage Mat Boards"));
    expect(await screen.findByText("Mat Board Manager")).toBeInTheDocument();
  });

  it("shows every size added, changed or deleted in the manager at once", async () => {
    render(shownIn("preview"));
    await screen.findByRole("button", { name: /4×6"/ });
    fireEvent.click(screen.getByTitle("Manage Frame Sizes"));
    const dialog = await screen.findByRole("dialog");
    const fill = (label: string, value: string) =>
      fireEvent.change(within(dialog).getByLabelText(label), {
        target: { value },
      });
    const tile = (name: string) => screen.queryByRole("button", { name });

    fireEvent.click(
      within(dialog).getByRole("button", { name: "Add New Frame Size" }),
    );
    fill("Name *", "Square");
    fill("Width (inches) *", "9");
    fill("Height (inches) *", "9");
    fireEvent.click(within(dialog).getByRole("button", { name: "Save" }));
    await waitFor(() => expect(tile("Square")).not.toBeNull());

    fireEvent.click(await within(dialog).findByTitle("Edit"));
    fill("Name *", "Big square");
    fireEvent.click(within(dialog).getByRole("button", { name: "Save" }));
    await waitFor(() => expect(tile("Big square")).not.toBeNull());
    expect(tile("Square")).toBeNull();

    fireEvent.click(within(dialog).getByTitle("Delete"));
    const question = screen.getByRole("alertdialog", {
      name: "Delete Frame Size",
    });
    fireEvent.click(within(question).getByRole("button", { name: "Delete" }));
    await waitFor(() => expect(tile("Big square")).toBeNull());
    expect(tile('4×6"')).not.toBeNull();
  });
});

describe("PreviewPanel selection after a manager's change", () => {
  const SAGE = storedMatBoard(customBoard("Sage", [0.5, 1.25]), "m1");
  const PANORAMA = storedFrameSize(customFrame("Panorama", 10, 30), "f1");
  let shell: ReturnType<typeof installCatalogShell>;
  beforeEach(() => {
    shell = installCatalogShell({
      get_all_frame_sizes: () => [...seededFrameSizes(), PANORAMA],
      get_all_mat_boards: () => [...seededMatBoards(), SAGE],
      update_mat_board: (args) => {
        const { id, ...request } = args?.request as MatBoard;
        return { ...SAGE, ...request, id };
      },
      delete_frame_size: () => null,
    });
  });
  afterEach(() => {
    shell.uninstall();
    vi.restoreAllMocks();
  });

  function renderSelecting() {
    const onFrameSizeChange = vi.fn();
    const onMatBoardChange = vi.fn();
    render(
      <PreviewPanel
        selectedFrameSize={toFrameSizeOption(PANORAMA)}
        onFrameSizeChange={onFrameSizeChange}
        selectedMatBoard={toMatBoardOption(SAGE)}
        selectedMatWidth={1.25}
        onMatBoardChange={onMatBoardChange}
      />,
    );
    return { onFrameSizeChange, onMatBoardChange };
  }

  it("selects the edited board as stored, keeping its width", async () => {
    const { onMatBoardChange } = renderSelecting();
    fireEvent.click(screen.getByTitle("Manage Mat Boards"));
    const dialog = await screen.findByRole("dialog");
    fireEvent.click(await within(dialog).findByTitle("Edit"));
    fireEvent.change(within(dialog).getByPlaceholderText("#ffffff"), {
      target: { value: "#445544" },
    });
    fireEvent.click(within(dialog).getByRole("button", { name: "Save" }));
    await waitFor(() =>
      expect(onMatBoardChange).toHaveBeenCalledWith(
        { ...toMatBoardOption(SAGE), color: "#445544" },
        1.25,
      ),
    );
  });

  it("selects the default frame size when the selected one is deleted", async () => {
    const { onFrameSizeChange } = renderSelecting();
    fireEvent.click(screen.getByTitle("Manage Frame Sizes"));
    const dialog = await screen.findByRole("dialog");
    fireEvent.click(await within(dialog).findByTitle("Delete"));
    fireEvent.click(
      within(screen.getByRole("alertdialog")).getByRole("button", {
        name: "Delete",
      }),
    );
    await waitFor(() =>
      expect(onFrameSizeChange).toHaveBeenCalledWith(DEFAULT_FRAME_SIZE),
    );
  });
});
