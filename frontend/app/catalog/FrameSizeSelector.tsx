import type { FrameSizeOption } from "./catalogOptions";
import { CatalogLoading, TILE_LABEL, tileClasses } from "./catalogTile";
import { FRAME_SIZES } from "./catalogSources";
import { FrameSizeGlyph } from "./FrameSizeGlyph";
import { useCatalogList } from "./useCatalogList";

interface FrameSizeSelectorProps {
  selectedFrameSize?: FrameSizeOption | null;
  onFrameSizeSelect: (frameSize: FrameSizeOption) => void;
}

const frameSizeTooltip = (option: FrameSizeOption) =>
  `${option.description} (${option.width_mm}×${option.height_mm}mm)`;

export function FrameSizeSelector({
  selectedFrameSize,
  onFrameSizeSelect,
}: FrameSizeSelectorProps) {
  const { options, isLoading } = useCatalogList(FRAME_SIZES);
  if (isLoading) return <CatalogLoading text="Loading frame sizes..." />;

  return (
    <div className="mb-4 grid grid-cols-2 gap-2">
      {options.map((option) => {
        const isSelected = option.name === selectedFrameSize?.name;
        return (
          <button
            key={option.name}
            type="button"
            title={frameSizeTooltip(option)}
            aria-pressed={isSelected}
            className={tileClasses(isSelected)}
            onClick={() => onFrameSizeSelect(option)}
          >
            <FrameSizeGlyph option={option} selected={isSelected} />
            <div className={TILE_LABEL}>{option.name}</div>
          </button>
        );
      })}
    </div>
  );
}
