import { Plus } from "lucide-react";
import { useState, type ReactNode } from "react";
import type { PrintSettings } from "../print/printSettings";
import type { FrameSizeOption, MatBoardOption } from "./catalogOptions";
import { frameSizeAfterChange, matBoardAfterChange } from "./catalogSelection";
import { FrameSizeManager } from "./FrameSizeManager";
import { FrameSizeSelector } from "./FrameSizeSelector";
import { MatBoardManager } from "./MatBoardManager";
import { MatBoardSelector } from "./MatBoardSelector";

type Adjustments = Pick<
  PrintSettings,
  "brightness" | "contrast" | "saturation"
>;

interface PreviewPanelProps {
  selectedFrameSize: FrameSizeOption;
  onFrameSizeChange: (frameSize: FrameSizeOption) => void;
  selectedMatBoard: MatBoardOption | null;
  selectedMatWidth: number | null;
  onMatBoardChange: (
    board: MatBoardOption | null,
    width: number | null | undefined,
  ) => void;
  printSettings?: Partial<Adjustments> | null;
}

function SectionHeading({
  title,
  tooltip,
  onManage,
}: {
  title: string;
  tooltip: string;
  onManage: () => void;
}) {
  return (
    <div className="mb-3 flex items-center justify-between">
      <h3 className="text-sm font-medium text-apple-text">{title}</h3>
      <button
        type="button"
        title={tooltip}
        onClick={onManage}
        className="rounded p-1 text-apple-blue hover:bg-blue-50"
      >
        <Plus size={16} />
      </button>
    </div>
  );
}

function AdjustmentRow({ label, value }: { label: string; value: ReactNode }) {
  return (
    <div className="flex justify-between">
      <span>{label}</span>
      <span className="font-medium text-apple-text">{value}</span>
    </div>
  );
}

// The frame and mat grids with their managers, and the print's adjustments, read-only. The
// selection lives in the home page; this panel only passes it through.
export function PreviewPanel(props: PreviewPanelProps) {
  const [isFrameManagerOpen, setIsFrameManagerOpen] = useState(false);
  const [isMatManagerOpen, setIsMatManagerOpen] = useState(false);
  const settings = props.printSettings;

  return (
    <div className="left-panel-scrollbar h-full overflow-y-auto p-3">
      <section className="mb-6">
        <SectionHeading
          title="Frame Size"
          tooltip="Manage Frame Sizes"
          onManage={() => setIsFrameManagerOpen(true)}
        />
        <FrameSizeSelector
          selectedFrameSize={props.selectedFrameSize}
          onFrameSizeSelect={props.onFrameSizeChange}
        />
      </section>
      <div className="mb-6 h-px bg-apple-border" />
      <section>
        <SectionHeading
          title="Mat Board"
          tooltip="Manage Mat Boards"
          onManage={() => setIsMatManagerOpen(true)}
        />
        <MatBoardSelector
          selectedMatBoard={props.selectedMatBoard}
          selectedMatWidth={props.selectedMatWidth}
          onMatBoardSelect={props.onMatBoardChange}
        />
      </section>
      <div className="my-6 h-px bg-apple-border" />
      <section>
        <h3 className="mb-3 text-sm font-medium text-apple-text">
          Image Adjustments
        </h3>
        <div className="space-y-2 text-sm text-apple-secondary">
          <AdjustmentRow label="Brightness" value={settings?.brightness ?? 0} />
          <AdjustmentRow label="Contrast" value={settings?.contrast ?? 0} />
          <AdjustmentRow label="Saturation" value={settings?.saturation ?? 0} />
        </div>
        <p className="mt-3 text-xs text-apple-secondary">
          Use the Adjustments button in the toolbar to edit.
        </p>
      </section>
      <FrameSizeManager
        isOpen={isFrameManagerOpen}
        onClose={() => setIsFrameManagerOpen(false)}
        onRowChanged={(change) => {
          const next = frameSizeAfterChange(props.selectedFrameSize, change);
          if (next) props.onFrameSizeChange(next);
        }}
      />
      <MatBoardManager
        isOpen={isMatManagerOpen}
        onClose={() => setIsMatManagerOpen(false)}
        onRowChanged={(change) => {
          const next = matBoardAfterChange(
            props.selectedMatBoard,
            props.selectedMatWidth,
            change,
          );
          if (next) props.onMatBoardChange(next.board, next.width);
        }}
      />
    </div>
  );
}
