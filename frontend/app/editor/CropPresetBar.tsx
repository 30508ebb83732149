import { Repeat2 } from "lucide-react";
import { cx } from "../ui/classNames";
import {
  CROP_SIZE_PRESETS,
  FREE_KEY,
  SQUARE_KEY,
  presetKey,
  type CropSizePreset,
} from "./cropPresets";

interface CropPresetBarProps {
  activeKey: string;
  isLandscape: boolean;
  onFree: () => void;
  onSquare: () => void;
  onSize: (row: CropSizePreset) => void;
  onToggleOrientation: () => void;
}

const BUTTON = "rounded px-3 py-1 text-sm font-medium";

function PresetButton({
  label,
  isActive,
  onClick,
}: {
  label: string;
  isActive: boolean;
  onClick: () => void;
}) {
  return (
    <button
      type="button"
      onClick={onClick}
      className={cx(
        BUTTON,
        isActive
          ? "bg-apple-blue text-white"
          : "bg-gray-100 text-gray-700 hover:bg-gray-200",
      )}
    >
      {label}
    </button>
  );
}

const Rule = () => <div className="h-6 w-px bg-apple-border" />;

export function CropPresetBar({
  activeKey,
  isLandscape,
  onFree,
  onSquare,
  onSize,
  onToggleOrientation,
}: CropPresetBarProps) {
  return (
    <div className="flex flex-wrap items-center gap-2">
      <PresetButton
        label="Free"
        isActive={activeKey === FREE_KEY}
        onClick={onFree}
      />
      <Rule />
      <PresetButton
        label="1:1"
        isActive={activeKey === SQUARE_KEY}
        onClick={onSquare}
      />
      {CROP_SIZE_PRESETS.map((row) => {
        const key = presetKey(row, isLandscape);
        return (
          <PresetButton
            key={row.portrait}
            label={key}
            isActive={activeKey === key}
            onClick={() => onSize(row)}
          />
        );
      })}
      <Rule />
      <button
        type="button"
        title="Toggle orientation"
        onClick={onToggleOrientation}
        className={cx(
          BUTTON,
          "flex items-center gap-1",
          isLandscape
            ? "bg-green-500 text-white"
            : "bg-gray-100 text-gray-700 hover:bg-gray-200",
        )}
      >
        <Repeat2 size={14} />
        Rotate
      </button>
    </div>
  );
}
