import { act, renderHook, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { announceCatalogChange } from "../catalog/catalogChanges";
import {
  DEFAULT_FRAME_SIZE,
  DEFAULT_MAT_BOARD,
  type FrameSizeOption,
  type MatBoardOption,
} from "../catalog/catalogOptions";
import {
  customBoard,
  customFrame,
  installCatalogShell,
  seededFrameSizes,
  seededMatBoards,
  storedFrameSize,
  storedMatBoard,
} from "../catalog/testing/catalogShell";
import { SettingsStorage } from "./SettingsStorage";
import { useStoredChoices } from "./useStoredChoices";

const PANORAMA = customFrame("Panorama", 10, 30);
const SAGE = customBoard("Sage", [0.5, 1.25]);

let frames: unknown;
let boards: unknown;
let shell: ReturnType<typeof installCatalogShell>;
beforeEach(() => {
  localStorage.clear();
  frames = [...seededFrameSizes(), storedFrameSize(PANORAMA, "f1")];
  boards = [...seededMatBoards(), storedMatBoard(SAGE, "m1")];
  const answer = (rows: () => unknown) => () =>
    typeof rows() === "string" ? Promise.reject(rows()) : rows();
  shell = installCatalogShell({
    get_all_frame_sizes: answer(() => frames),
    get_all_mat_boards: answer(() => boards),
  });
  vi.spyOn(console, "warn").mockImplementation(() => {});
});
afterEach(() => {
  shell.uninstall();
  vi.restoreAllMocks();
});

const listed = () =>
  shell.fake.invoke.mock.calls.filter(([command]) =>
    String(command).startsWith("get_all_"),
  ).length;

// The home page's choices as restored from a stored frame size, board and width.
async function restored(
  frame: FrameSizeOption,
  board: MatBoardOption,
  width: number,
) {
  SettingsStorage.saveFrameSize(frame);
  SettingsStorage.saveMatBoard(board);
  SettingsStorage.saveMatWidth(width);
  const view = renderHook(() => useStoredChoices());
  await waitFor(() => expect(listed()).toBe(2));
  // Both answers have been acted on.
  await act(() => Promise.resolve());
  return view;
}

describe("a stored catalogue choice", () => {
  it.each([
    ["is kept while the library holds it", () => {}, PANORAMA, SAGE, 1.25],
    [
      "falls back to the default once it is gone",
      () => {
        frames = seededFrameSizes();
        boards = seededMatBoards();
      },
      DEFAULT_FRAME_SIZE,
      DEFAULT_MAT_BOARD,
      1.25,
    ],
    [
      "is kept while the catalogue cannot be listed",
      () => {
        frames = "state PhotoDbState is not registered";
        boards = "state PhotoDbState is not registered";
      },
      PANORAMA,
      SAGE,
      1.25,
    ],
  ])("%s", async (_, library, frame, board, width) => {
    library();
    const { result } = await restored(PANORAMA, SAGE, 1.25);
    expect(result.current.selectedFrameSize).toEqual(frame);
    expect(result.current.selectedMatBoard).toEqual(board);
    expect(result.current.selectedMatWidth).toBe(width);
    expect(SettingsStorage.getFrameSize()).toEqual(frame);
    expect(SettingsStorage.getMatBoard()).toEqual(board);
  });

  it("takes the default board's first width when the default lacks the stored one", async () => {
    boards = seededMatBoards();
    const { result } = await restored(PANORAMA, customBoard("Odd", [0.3]), 0.3);
    expect(result.current.selectedMatBoard).toEqual(DEFAULT_MAT_BOARD);
    expect(result.current.selectedMatWidth).toBe(
      DEFAULT_MAT_BOARD.available_widths[0],
    );
  });

  it("falls back when a change in a manager takes it away", async () => {
    const { result } = await restored(PANORAMA, SAGE, 1.25);
    expect(result.current.selectedFrameSize).toEqual(PANORAMA);
    frames = seededFrameSizes();
    act(() => announceCatalogChange());
    await waitFor(() =>
      expect(result.current.selectedFrameSize).toEqual(DEFAULT_FRAME_SIZE),
    );
    expect(result.current.selectedMatBoard).toEqual(SAGE);
  });
});
