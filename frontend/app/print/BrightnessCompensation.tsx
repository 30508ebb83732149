import { CircleHelp } from "lucide-react";
import { useId } from "react";
import { SettingsSection } from "./SettingsSection";

export const DEFAULT_BRIGHTNESS_COMPENSATION = 15;

const HINT =
  "Compensate for screen-to-print brightness difference. Increase if prints appear dark. Recommended: 15%";

interface BrightnessCompensationProps {
  value: number | undefined;
  onChange: (value: number) => void;
}

export function BrightnessCompensation({
  value,
  onChange,
}: BrightnessCompensationProps) {
  const sliderId = useId();
  const shown = value ?? DEFAULT_BRIGHTNESS_COMPENSATION;
  return (
    <SettingsSection
      title="Brightness Compensation"
      titleExtra={
        <span title={HINT} className="text-apple-secondary">
          <CircleHelp size={14} aria-hidden />
        </span>
      }
    >
      <div className="flex items-center gap-3">
        <input
          id={sliderId}
          type="range"
          aria-label="Brightness Compensation"
          min={0}
          max={50}
          step={5}
          value={shown}
          onChange={(event) =>
            onChange(Number.parseInt(event.target.value, 10))
          }
          className="min-w-0 flex-1 accent-apple-blue"
        />
        <output
          htmlFor={sliderId}
          className="w-10 text-right text-sm text-apple-text"
        >
          {shown}%
        </output>
      </div>
    </SettingsSection>
  );
}
