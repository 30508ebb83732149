import type { ReactNode } from "react";
import { cx } from "../ui/classNames";
import {
  CloseIcon,
  MaximizeIcon,
  MinimizeIcon,
  RestoreIcon,
} from "./windowIcons";

interface TitleBarProps {
  title: string;
  isMaximized: boolean;
  onMinimize: () => void;
  onToggleMaximize: () => void;
  onClose: () => void;
}

// The shell's drag handling looks for this attribute: a press on the bar moves the window, a
// double press toggles maximize. Elements inside the no-drag class never start a move.
export const DRAG_REGION_ATTRIBUTE = "data-velmora-drag-region";
export const DRAG_REGION_CLASS = "velmora-drag-region";
export const NO_DRAG_CLASS = "velmora-no-drag";

function WindowButton({
  tooltip,
  onClick,
  danger,
  children,
}: {
  tooltip: string;
  onClick: () => void;
  danger?: boolean;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      title={tooltip}
      aria-label={tooltip}
      onClick={onClick}
      className={cx(
        "flex h-8 w-8 items-center justify-center rounded",
        danger
          ? "text-gray-600 hover:bg-red-500 hover:text-white"
          : "text-apple-text hover:bg-apple-gray hover:text-black",
      )}
    >
      {children}
    </button>
  );
}

export function TitleBar({
  title,
  isMaximized,
  onMinimize,
  onToggleMaximize,
  onClose,
}: TitleBarProps) {
  const dragMarker = { [DRAG_REGION_ATTRIBUTE]: "" };
  return (
    <div
      {...dragMarker}
      className={cx(
        DRAG_REGION_CLASS,
        "flex h-10 shrink-0 items-center justify-between border-b border-apple-border bg-white px-4",
      )}
    >
      <h1 className="text-sm font-semibold text-apple-secondary">{title}</h1>
      <div className={cx(NO_DRAG_CLASS, "flex items-center gap-1")}>
        <WindowButton tooltip="Minimize" onClick={onMinimize}>
          <MinimizeIcon />
        </WindowButton>
        <WindowButton
          tooltip={isMaximized ? "Restore" : "Maximize"}
          onClick={onToggleMaximize}
        >
          {isMaximized ? <RestoreIcon /> : <MaximizeIcon />}
        </WindowButton>
        <WindowButton tooltip="Close" onClick={onClose} danger>
          <CloseIcon />
        </WindowButton>
      </div>
    </div>
  );
}
