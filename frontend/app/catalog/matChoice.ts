import type { MatBoardOption } from "./catalogOptions";

// A width survives a change of board whenever the new board offers it; otherwise the board's
// first width is taken (none when the board offers no width at all).
export function widthForBoard(
  board: MatBoardOption,
  selectedWidth: number | null | undefined,
): number | undefined {
  const offered = board.available_widths;
  if (selectedWidth != null && offered.some((w) => w === selectedWidth)) {
    return selectedWidth;
  }
  return offered[0];
}
