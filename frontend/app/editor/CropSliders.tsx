import { useId } from "react";

interface SliderProps {
  label: string;
  min: number;
  max: number;
  step: number;
  value: number;
  shown: string;
  onChange: (value: number) => void;
}

function Slider({
  label,
  min,
  max,
  step,
  value,
  shown,
  onChange,
}: SliderProps) {
  const id = useId();
  return (
    <div className="flex flex-1 items-center gap-2">
      <label htmlFor={id} className="text-sm font-medium text-gray-700">
        {label}
      </label>
      <input
        id={id}
        type="range"
        min={min}
        max={max}
        step={step}
        value={value}
        onChange={(event) => onChange(Number(event.target.value))}
        className="flex-1"
      />
      <span className="w-12 text-right text-sm text-gray-600">{shown}</span>
    </div>
  );
}

interface CropSlidersProps {
  scale: number;
  rotate: number;
  onScale: (value: number) => void;
  onRotate: (value: number) => void;
}

export function CropSliders({
  scale,
  rotate,
  onScale,
  onRotate,
}: CropSlidersProps) {
  return (
    <div className="flex gap-6">
      <Slider
        label="Scale:"
        min={0.5}
        max={2}
        step={0.1}
        value={scale}
        shown={scale.toFixed(1)}
        onChange={onScale}
      />
      <Slider
        label="Rotate:"
        min={-180}
        max={180}
        step={1}
        value={rotate}
        shown={`${rotate}°`}
        onChange={onRotate}
      />
    </div>
  );
}
