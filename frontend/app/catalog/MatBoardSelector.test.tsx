import {
  fireEvent,
  render,
  screen,
  within,
  waitFor,
} from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  DEFAULT_MAT_BOARD,
  DEFAULT_MAT_BOARDS,
  type MatBoardOption,
} from "./catalogOptions";
import { MatBoardSelector } from "./MatBoardSelector";
import {
  customBoard,
  installCatalogShell,
  seededMatBoards,
  storedMatBoard,
} from "./testing/catalogShell";

const [, , BLACK] = DEFAULT_MAT_BOARDS;
const NARROW = customBoard("Narrow", [0.5, 0.75]);
const BARE = customBoard("Bare", []);

function renderSelector(
  board: MatBoardOption | null,
  width: number | null,
  onSelect = vi.fn(),
) {
  render(
    <MatBoardSelector
      selectedMatBoard={board}
      selectedMatWidth={width}
      onMatBoardSelect={onSelect}
    />,
  );
  return onSelect;
}

const boardTile = (name: string) =>
  screen.findByRole("button", { name: new RegExp(`^${name}$`) });

function widthButtons() {
  const row = screen.getByText("Mat Width").parentElement as HTMLElement;
  return within(row).getAllByRole("button");
}

describe("MatBoardSelector", () => {
  let shell: ReturnType<typeof installCatalogShell>;
  let listReply: () => unknown;
  beforeEach(() => {
    listReply = () => [
      ...seededMatBoards(),
      storedMatBoard(NARROW, "c1"),
      storedMatBoard(BARE, "c2"),
    ];
    shell = installCatalogShell({ get_all_mat_boards: () => listReply() });
  });
  afterEach(() => {
    shell.uninstall();
    vi.restoreAllMocks();
  });

  it("shows None, the built-in boards and then the stored ones", async () => {
    renderSelector(DEFAULT_MAT_BOARD, 1);
    expect(screen.getByText("Loading mat boards...")).toBeInTheDocument();
    expect(screen.queryByText("Mat Width")).toBeNull();
    await boardTile("None");
    const grid = screen.getByTitle("No mat board").parentElement!;
    expect(
      within(grid)
        .getAllByRole("button")
        .map((tile) => tile.getAttribute("title")),
    ).toEqual([
      "No mat board",
      ...DEFAULT_MAT_BOARDS.map((b) => `${b.name} mat board`),
      "Narrow mat board",
      "Bare mat board",
    ]);
  });

  it("shows None and the built-in boards alone when the load fails", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    listReply = () => Promise.reject("Failed to get mat boards: locked");
    renderSelector(null, 0);
    await boardTile("None");
    expect(screen.queryByRole("button", { name: "Narrow" })).toBeNull();
    expect(console.error).toHaveBeenCalledWith(
      "Failed to load mat boards:",
      "Failed to get mat boards: locked",
    );
    // The warning comes with the drawing that shows the held error, after the failure's line.
    await waitFor(() =>
      expect(warn).toHaveBeenCalledWith(
        "Mat board loading error:",
        "Failed to get mat boards: locked",
      ),
    );
  });

  it.each<[string, MatBoardOption | null, number | null, string, unknown[]]>([
    ["None", DEFAULT_MAT_BOARD, 1, "None", [null, null]],
    [
      "Black keeps an offered width",
      DEFAULT_MAT_BOARD,
      1.25,
      "Black",
      [BLACK, 1.25],
    ],
    [
      "a board lacking the width takes its first",
      DEFAULT_MAT_BOARD,
      1.25,
      "Narrow",
      [NARROW, 0.5],
    ],
    [
      "a board after None takes its first width",
      null,
      0,
      "Black",
      [BLACK, 0.375],
    ],
    [
      "a board without widths reports no width",
      DEFAULT_MAT_BOARD,
      1,
      "Bare",
      [BARE, undefined],
    ],
  ])("choosing %s", async (_, board, width, clicked, reported) => {
    const onSelect = renderSelector(board, width);
    fireEvent.click(await boardTile(clicked));
    expect(onSelect.mock.calls).toEqual([reported]);
  });

  it("reports nothing when the highlighted board is clicked again", async () => {
    const onSelect = renderSelector(DEFAULT_MAT_BOARD, 1);
    const cream = await boardTile("Cream");
    expect(cream).toHaveAttribute("aria-pressed", "true");
    fireEvent.click(cream);
    expect(onSelect).not.toHaveBeenCalled();
  });

  it("offers the widths of the home page's board and reports the one chosen", async () => {
    // The home page's record of the board, not the grid's row of the same name, sets the row.
    const held = { ...DEFAULT_MAT_BOARD, available_widths: [0.5, 1.25] };
    const onSelect = renderSelector(held, 1.25);
    await boardTile("None");
    const buttons = widthButtons();
    expect(buttons.map((b) => [b.textContent, b.title])).toEqual([
      ['1/2"', '1/2" mat width'],
      ['1 1/4"', '1 1/4" mat width'],
    ]);
    expect(buttons.map((b) => b.getAttribute("aria-pressed"))).toEqual([
      "false",
      "true",
    ]);
    fireEvent.click(buttons[0]);
    expect(onSelect).toHaveBeenCalledWith(held, 0.5);
  });

  it("highlights no width that the board does not offer", async () => {
    renderSelector(DEFAULT_MAT_BOARD, 0);
    await boardTile("None");
    expect(
      widthButtons().filter((b) => b.getAttribute("aria-pressed") === "true"),
    ).toEqual([]);
  });

  it("without a board shows the default widths disabled and reports nothing", async () => {
    const onSelect = renderSelector(null, 0);
    expect(await boardTile("None")).toHaveAttribute("aria-pressed", "true");
    const buttons = widthButtons();
    expect(buttons.map((b) => b.textContent)).toEqual([
      '3/8"',
      '1/2"',
      '3/4"',
      '1"',
      '1 1/4"',
      '1 1/2"',
      '2"',
    ]);
    for (const button of buttons) {
      expect(button).toBeDisabled();
      expect(button).toHaveAttribute("title", "Select a Mat Board first");
      fireEvent.click(button);
    }
    expect(onSelect).not.toHaveBeenCalled();
  });
});
