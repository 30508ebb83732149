import { Crop, RotateCcw, Settings, WandSparkles } from "lucide-react";
import type { ReactNode } from "react";
import { cx } from "../ui/classNames";
import { Select } from "../ui/Select";
import { ZOOM_CHOICES, type ZoomChoice } from "./stageGeometry";

interface CanvasToolbarProps {
  zoom: ZoomChoice;
  onZoomChange: (zoom: ZoomChoice) => void;
  hasPhoto: boolean;
  isProcessing: boolean;
  isEnhancing: boolean;
  isAutoEnhanced: boolean;
  onCrop: () => void;
  onToggleEnhance: () => void;
  onAdjust: () => void;
  onReset: () => void;
}

const ZOOM_OPTIONS = ZOOM_CHOICES.map((choice) => ({
  value: choice,
  label: choice,
}));

const BUTTON =
  "flex items-center gap-1.5 rounded-md border px-3 py-1.5 text-sm font-medium transition-colors disabled:cursor-not-allowed";
const PLAIN =
  "border-apple-border bg-white text-apple-text hover:bg-apple-gray disabled:text-gray-400 disabled:hover:bg-white";
const ORANGE =
  "border-orange-300 bg-orange-50 text-orange-600 hover:bg-orange-100";
const GREY = "border-apple-border bg-gray-100 text-gray-400";

function Rule() {
  return <div className="mx-1 h-6 w-px bg-apple-border" />;
}

interface ToolButtonProps {
  icon: ReactNode;
  label: string;
  title?: string;
  disabled: boolean;
  tone?: string;
  onClick: () => void;
}

function ToolButton({
  icon,
  label,
  title,
  disabled,
  tone,
  onClick,
}: ToolButtonProps) {
  return (
    <button
      type="button"
      title={title}
      disabled={disabled}
      onClick={onClick}
      className={cx(BUTTON, tone ?? PLAIN)}
    >
      {icon}
      {label}
    </button>
  );
}

function enhanceText(
  hasPhoto: boolean,
  isBusy: boolean,
  isAutoEnhanced: boolean,
) {
  const label = isBusy
    ? "Enhancing..."
    : isAutoEnhanced
      ? "Restore"
      : "Auto Enhance";
  if (!hasPhoto) return { label, title: "No photo selected" };
  if (isBusy) return { label, title: "Enhancing image..." };
  if (isAutoEnhanced) return { label, title: "Restore original image" };
  return {
    label,
    title: "Intelligently enhance image for optimal print quality",
  };
}

export function CanvasToolbar(props: CanvasToolbarProps) {
  const { hasPhoto, isProcessing, isEnhancing, isAutoEnhanced } = props;
  const isBusy = isProcessing || isEnhancing;
  const editLocked = !hasPhoto || isBusy;
  const enhance = enhanceText(hasPhoto, isBusy, isAutoEnhanced);
  const enhanceTone = editLocked ? GREY : isAutoEnhanced ? ORANGE : PLAIN;

  return (
    <div className="flex h-14 shrink-0 items-center gap-2 border-b border-apple-border bg-white px-4">
      <div className="w-20">
        <Select
          options={ZOOM_OPTIONS}
          value={props.zoom}
          placeholder="Select Zoom"
          onChange={(value) => props.onZoomChange(value as ZoomChoice)}
          className="h-8 text-sm"
          height="auto"
        />
      </div>
      <Rule />
      <ToolButton
        icon={<Crop size={14} />}
        label="Crop & Rotate"
        disabled={!hasPhoto || isProcessing}
        onClick={props.onCrop}
      />
      <ToolButton
        icon={
          <WandSparkles size={14} className={cx(isBusy && "animate-pulse")} />
        }
        label={enhance.label}
        title={enhance.title}
        disabled={editLocked}
        tone={enhanceTone}
        onClick={props.onToggleEnhance}
      />
      <ToolButton
        icon={<Settings size={14} />}
        label="Adjustments"
        title="Adjust brightness, contrast, and saturation"
        disabled={editLocked}
        onClick={props.onAdjust}
      />
      <Rule />
      <ToolButton
        icon={<RotateCcw size={14} />}
        label="Reset"
        title="Reset photo to original state and clear all adjustments"
        disabled={editLocked}
        tone={cx(ORANGE, "disabled:opacity-50")}
        onClick={props.onReset}
      />
    </div>
  );
}
