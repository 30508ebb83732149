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
import type { FrameSize } from "./catalogRecords";
import { PreviewPanel } from "./PreviewPanel";
import {
  customFrame,
  installCatalogShell,
  seededFrameSizes,
  seededMatBoards,
  storedFrameSize,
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

  it("shows a size added in the manager only once the panel is shown again", async () => {
    const { rerender } = render(shownIn("preview"));
    await screen.findByRole("button", { name: /4×6"/ });
    fireEvent.click(screen.getByTitle("Manage Frame Sizes"));
    const dialog = await screen.findByRole("dialog");
    fireEvent.click(
      within(dialog).getByRole("button", { name: "Add New Frame Size" }),
    );
    fireEvent.change(within(dialog).getByLabelText("Name *"), {
      target: { value: "Square" },
    });
    fireEvent.change(within(dialog).getByLabelText("Width (inches) *"), {
      target: { value: "9" },
    });
    fireEvent.change(within(dialog).getByLabelText("Height (inches) *"), {
      target: { value: "9" },
    });
    fireEvent.click(within(dialog).getByRole("button", { name: "Save" }));
    await within(dialog).findByText("Square");
    fireEvent.click(within(dialog).getByRole("button", { name: "Close" }));
    expect(screen.queryByRole("button", { name: "Square" })).toBeNull();

    fireEvent.click(screen.getByTitle("Manage Frame Sizes"));
    rerender(shownIn("library"));
    rerender(shownIn("preview"));
    expect(screen.queryByText("Frame Size Manager")).toBeNull();
    expect(
      await screen.findByRole("button", { name: "Square" }),
    ).toBeInTheDocument();
    await waitFor(() =>
      expect(
        shell.fake.invoke.mock.calls.filter(
          ([command]) => command === "get_all_mat_boards",
        ),
      ).toHaveLength(2),
    );
  });
});
