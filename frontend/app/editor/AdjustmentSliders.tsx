import { useId } from "react";
import type { PhotoAdjustments } from "../library/libraryPhoto";

const SLIDERS: readonly { key: keyof PhotoAdjustments; label: string }[] = [
  { key: "brightness", label: "Brightness" },
  { key: "contrast", label: "Contrast" },
  { key: "saturation", label: "Saturation" },
];

interface AdjustmentSliderProps {
  label: string;
  value: number;
  onChange: (value: number) => void;
}

function AdjustmentSlider({ label, value, onChange }: AdjustmentSliderProps) {
  const id = useId();
  return (
    <div className="space-y-2">
      <div className="flex items-center justify-between text-sm">
        <label htmlFor={id} className="font-medium text-gray-700">
          {label}
        </label>
        <span className="text-gray-600">{value}</span>
      </div>
      <input
        id={id}
        type="range"
        min={-100}
        max={100}
        step={1}
        value={value}
        onChange={(event) => onChange(parseInt(event.target.value, 10))}
        className="w-full"
      />
    </div>
  );
}

interface AdjustmentSlidersProps {
  values: PhotoAdjustments;
  onChange: (values: PhotoAdjustments) => void;
}

export function AdjustmentSliders({
  values,
  onChange,
}: AdjustmentSlidersProps) {
  return (
    <div className="space-y-6">
      {SLIDERS.map(({ key, label }) => (
        <AdjustmentSlider
          key={key}
          label={label}
          value={values[key]}
          onChange={(value) => onChange({ ...values, [key]: value })}
        />
      ))}
    </div>
  );
}
