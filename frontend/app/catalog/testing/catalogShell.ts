import { installFakeShell } from "../../shell/testing/fakeShell";
import {
  DEFAULT_FRAME_SIZES,
  DEFAULT_MAT_BOARDS,
  type FrameSizeOption,
  type MatBoardOption,
} from "../catalogOptions";
import type { FrameSize, MatBoard } from "../catalogRecords";

type Reply = (args: Record<string, unknown> | undefined) => unknown;

// The shell answering the catalogue commands from a table; any other command is refused, as
// the shell refuses a command it does not know.
export function installCatalogShell(replies: Record<string, Reply>) {
  const shell = installFakeShell();
  shell.fake.invoke.mockImplementation(async (command, args) => {
    const reply = replies[command];
    if (!reply) throw `Unknown command ${command}`;
    return reply(args as Record<string, unknown> | undefined);
  });
  return shell;
}

export const storedFrameSize = (
  option: FrameSizeOption,
  id: string,
  is_custom = true,
): FrameSize => ({
  id,
  ...option,
  created_at: "2026-01-01T00:00:00Z",
  is_custom,
});

export const storedMatBoard = (
  option: MatBoardOption,
  id: string,
  is_custom = true,
): MatBoard => ({
  id,
  ...option,
  created_at: "2026-01-01T00:00:00Z",
  is_custom,
});

// What the library holds straight after its first start: the seeded rows only.
export const seededFrameSizes = () =>
  DEFAULT_FRAME_SIZES.map((row, i) => storedFrameSize(row, `f${i}`, false));

export const seededMatBoards = () =>
  DEFAULT_MAT_BOARDS.map((row, i) => storedMatBoard(row, `m${i}`, false));

export const customFrame = (
  name: string,
  width_inches: number,
  height_inches: number,
  description = "",
): FrameSizeOption => ({
  name,
  width_inches,
  height_inches,
  width_mm: width_inches * 25.4,
  height_mm: height_inches * 25.4,
  description,
});

export const customBoard = (
  name: string,
  available_widths: number[],
  color = "#123456",
  thickness_mm = 1.5,
): MatBoardOption => ({ name, color, thickness_mm, available_widths });
