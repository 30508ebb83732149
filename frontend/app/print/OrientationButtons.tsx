import { cx } from "../ui/classNames";
import type { PageOrientation } from "./printSettings";

const ORIENTATIONS: readonly PageOrientation[] = ["Portrait", "Landscape"];

interface OrientationButtonsProps {
  orientation: PageOrientation;
  onChoose: (orientation: PageOrientation) => void;
}

export function OrientationButtons({
  orientation,
  onChoose,
}: OrientationButtonsProps) {
  return (
    <div className="flex gap-2">
      {ORIENTATIONS.map((name) => {
        const isSelected = name === orientation;
        return (
          <button
            key={name}
            type="button"
            aria-pressed={isSelected}
            onClick={() => onChoose(name)}
            className={cx(
              "flex-1 rounded border px-2 py-1.5 text-sm",
              isSelected
                ? "border-apple-blue bg-blue-50 text-apple-blue"
                : "border-apple-button bg-white text-apple-text hover:bg-apple-gray",
            )}
          >
            {name}
          </button>
        );
      })}
    </div>
  );
}
