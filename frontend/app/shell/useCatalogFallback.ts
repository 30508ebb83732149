// A selected frame size or mat board that the catalogue no longer holds (deleted in a manager,
// or kept from an earlier run whose rows are gone) gives way to the default, so that it is
// neither drawn, printed nor stored again. Checked when the home page starts and after every
// change a manager makes; a catalogue that cannot be listed leaves the selection as it is.
import { useEffect, useRef } from "react";
import {
  DEFAULT_FRAME_SIZE,
  DEFAULT_MAT_BOARD,
  type FrameSizeOption,
  type MatBoardOption,
} from "../catalog/catalogOptions";
import { onCatalogChanged } from "../catalog/catalogChanges";
import {
  fetchOptions,
  FRAME_SIZES,
  MAT_BOARDS,
} from "../catalog/catalogSources";
import { widthForBoard } from "../catalog/matChoice";

export interface CatalogSelection {
  selectedFrameSize: FrameSizeOption;
  selectedMatBoard: MatBoardOption | null;
  selectedMatWidth: number | null;
  onFrameSizeChange: (frameSize: FrameSizeOption) => void;
  onMatBoardChange: (
    board: MatBoardOption | null,
    width?: number | null,
  ) => void;
}

const isListed = (options: { name: string }[], name: string) =>
  options.some((option) => option.name === name);

function checkFrameSize(
  selection: CatalogSelection,
  listed: FrameSizeOption[],
) {
  if (!isListed(listed, selection.selectedFrameSize.name)) {
    selection.onFrameSizeChange(DEFAULT_FRAME_SIZE);
  }
}

function checkMatBoard(selection: CatalogSelection, listed: MatBoardOption[]) {
  const board = selection.selectedMatBoard;
  if (board && !isListed(listed, board.name)) {
    selection.onMatBoardChange(
      DEFAULT_MAT_BOARD,
      widthForBoard(DEFAULT_MAT_BOARD, selection.selectedMatWidth),
    );
  }
}

const notChecked = (error: unknown) =>
  console.warn("Catalogue choice not checked:", error);

export function useCatalogFallback(selection: CatalogSelection): void {
  const latest = useRef(selection);
  useEffect(() => {
    latest.current = selection;
  });

  useEffect(() => {
    let isCurrent = true;
    const check = () => {
      fetchOptions(FRAME_SIZES).then((listed) => {
        if (isCurrent) checkFrameSize(latest.current, listed);
      }, notChecked);
      fetchOptions(MAT_BOARDS).then((listed) => {
        if (isCurrent) checkMatBoard(latest.current, listed);
      }, notChecked);
    };
    check();
    const stop = onCatalogChanged(check);
    return () => {
      isCurrent = false;
      stop();
    };
  }, []);
}
