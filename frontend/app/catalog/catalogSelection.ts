// The home page's selection after a manager changed a stored row: an edited row that is selected
// is selected again as stored, a deleted row that is selected gives way to the default. Rows are
// matched by name, as everywhere in the catalogue.
import {
  DEFAULT_FRAME_SIZE,
  DEFAULT_MAT_BOARD,
  type FrameSizeOption,
  type MatBoardOption,
} from "./catalogOptions";
import {
  toFrameSizeOption,
  toMatBoardOption,
  type FrameSize,
  type MatBoard,
} from "./catalogRecords";
import { widthForBoard } from "./matChoice";

export type RowChange<Row> =
  { kind: "saved"; previous: Row; saved: Row } | { kind: "deleted"; row: Row };

const changedRow = <Row>(change: RowChange<Row>) =>
  change.kind === "saved" ? change.previous : change.row;

// The frame size to select instead, or null when the selection stays.
export function frameSizeAfterChange(
  selected: FrameSizeOption | null,
  change: RowChange<FrameSize>,
): FrameSizeOption | null {
  if (!selected || selected.name !== changedRow(change).name) return null;
  return change.kind === "saved"
    ? toFrameSizeOption(change.saved)
    : DEFAULT_FRAME_SIZE;
}

export interface MatChoice {
  board: MatBoardOption;
  width: number | undefined;
}

// The board and width to select instead, or null when the selection stays. The width is kept
// when the board that takes its place offers it.
export function matBoardAfterChange(
  selected: MatBoardOption | null,
  selectedWidth: number | null,
  change: RowChange<MatBoard>,
): MatChoice | null {
  if (!selected || selected.name !== changedRow(change).name) return null;
  const board =
    change.kind === "saved"
      ? toMatBoardOption(change.saved)
      : DEFAULT_MAT_BOARD;
  return { board, width: widthForBoard(board, selectedWidth) };
}
