import { cx } from "../ui/classNames";
import type { MatBoardOption } from "./catalogOptions";
import { CatalogLoading, TILE_LABEL, tileClasses } from "./catalogTile";
import { MAT_BOARDS } from "./catalogSources";
import { widthForBoard } from "./matChoice";
import { MatWidthRow } from "./MatWidthRow";
import { useCatalogList } from "./useCatalogList";

interface MatBoardSelectorProps {
  selectedMatBoard?: MatBoardOption | null;
  selectedMatWidth?: number | null;
  onMatBoardSelect: (
    board: MatBoardOption | null,
    width: number | null | undefined,
  ) => void;
}

const SWATCH = "relative h-8 w-full rounded border";

function NoMatSwatch() {
  return (
    <div className={cx(SWATCH, "overflow-hidden border-gray-300")}>
      <div className="absolute inset-x-0 top-1/2 h-0.5 -translate-y-1/2 rotate-45 bg-gray-400" />
    </div>
  );
}

function BoardSwatch({ color }: { color: string }) {
  return (
    <div
      className={cx(SWATCH, "border-gray-200")}
      style={{ backgroundColor: color }}
    >
      <div className="absolute inset-2 rounded-sm border border-gray-300 bg-white" />
    </div>
  );
}

export function MatBoardSelector({
  selectedMatBoard = null,
  selectedMatWidth,
  onMatBoardSelect,
}: MatBoardSelectorProps) {
  const { options, isLoading } = useCatalogList(MAT_BOARDS);
  if (isLoading) return <CatalogLoading text="Loading mat boards..." />;

  const chooseBoard = (board: MatBoardOption) => {
    if (board.name === selectedMatBoard?.name) return;
    onMatBoardSelect(board, widthForBoard(board, selectedMatWidth));
  };

  return (
    <div>
      <div className="mb-3 grid grid-cols-3 gap-2">
        <button
          type="button"
          title="No mat board"
          aria-pressed={selectedMatBoard === null}
          className={tileClasses(selectedMatBoard === null)}
          onClick={() => onMatBoardSelect(null, null)}
        >
          <NoMatSwatch />
          <div className={TILE_LABEL}>None</div>
        </button>
        {options.map((board) => {
          const isSelected = board.name === selectedMatBoard?.name;
          return (
            <button
              key={board.name}
              type="button"
              title={`${board.name} mat board`}
              aria-pressed={isSelected}
              className={tileClasses(isSelected)}
              onClick={() => chooseBoard(board)}
            >
              <BoardSwatch color={board.color} />
              <div className={TILE_LABEL}>{board.name}</div>
            </button>
          );
        })}
      </div>
      <MatWidthRow
        board={selectedMatBoard}
        selectedWidth={selectedMatWidth}
        onWidthSelect={(width) => onMatBoardSelect(selectedMatBoard, width)}
      />
    </div>
  );
}
