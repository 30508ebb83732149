// Where the selectors' lists come from, and the loading of one: the built-in rows first, then
// the stored rows the library adds.
import { invoke } from "../shell/bridge";
import {
  DEFAULT_FRAME_SIZES,
  DEFAULT_MAT_BOARDS,
  type FrameSizeOption,
  type MatBoardOption,
} from "./catalogOptions";
import {
  mergeWithBuiltIns,
  toFrameSizeOption,
  toMatBoardOption,
  type FrameSize,
  type MatBoard,
} from "./catalogRecords";

export interface CatalogSource<Row, Option extends { name: string }> {
  command: string;
  toOption: (row: Row) => Option;
  builtIns: readonly Option[];
  failureLine: string;
  heldErrorLine: string;
}

export const FRAME_SIZES: CatalogSource<FrameSize, FrameSizeOption> = {
  command: "get_all_frame_sizes",
  toOption: toFrameSizeOption,
  builtIns: DEFAULT_FRAME_SIZES,
  failureLine: "Failed to load frame sizes:",
  heldErrorLine: "Frame size loading error:",
};

export const MAT_BOARDS: CatalogSource<MatBoard, MatBoardOption> = {
  command: "get_all_mat_boards",
  toOption: toMatBoardOption,
  builtIns: DEFAULT_MAT_BOARDS,
  failureLine: "Failed to load mat boards:",
  heldErrorLine: "Mat board loading error:",
};

export async function fetchOptions<Row, Option extends { name: string }>(
  source: CatalogSource<Row, Option>,
): Promise<Option[]> {
  const reply = await invoke<unknown>(source.command);
  if (!Array.isArray(reply)) {
    throw new Error(`Unexpected reply of ${source.command}`);
  }
  return mergeWithBuiltIns(source.builtIns, reply.map(source.toOption));
}
