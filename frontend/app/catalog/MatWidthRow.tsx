import { cx } from "../ui/classNames";
import { DEFAULT_MAT_WIDTHS, type MatBoardOption } from "./catalogOptions";
import { formatInchFraction } from "./matWidthLabels";

interface MatWidthRowProps {
  board: MatBoardOption | null;
  selectedWidth: number | null | undefined;
  onWidthSelect: (width: number) => void;
}

const BUTTON = "whitespace-nowrap rounded border px-1 py-1 text-xs";

function widthButtonClasses(isSelected: boolean): string {
  return cx(
    BUTTON,
    isSelected
      ? "border-apple-blue bg-blue-50 text-apple-blue"
      : "border-apple-button bg-white text-apple-text hover:bg-apple-gray",
  );
}

const DISABLED_BUTTON = cx(
  BUTTON,
  "cursor-not-allowed border-apple-button bg-gray-100 text-apple-secondary opacity-50",
);

// The widths of the home page's board; without a board, the default widths, not choosable.
export function MatWidthRow({
  board,
  selectedWidth,
  onWidthSelect,
}: MatWidthRowProps) {
  const widths = board ? board.available_widths : DEFAULT_MAT_WIDTHS;
  return (
    <div className="border-t border-apple-border pt-3">
      <h4 className="mb-2 text-xs font-medium text-apple-secondary">
        Mat Width
      </h4>
      <div className="grid grid-cols-4 gap-1">
        {widths.map((width, index) => {
          const text = `${formatInchFraction(width)}"`;
          if (!board) {
            return (
              <button
                key={index}
                type="button"
                disabled
                title="Select a Mat Board first"
                className={DISABLED_BUTTON}
              >
                {text}
              </button>
            );
          }
          const isSelected = width === selectedWidth;
          return (
            <button
              key={index}
              type="button"
              title={`${text} mat width`}
              aria-pressed={isSelected}
              className={widthButtonClasses(isSelected)}
              onClick={() => onWidthSelect(width)}
            >
              {text}
            </button>
          );
        })}
      </div>
    </div>
  );
}
