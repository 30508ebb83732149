import { Fragment, type ReactNode } from "react";
import type { PanelName } from "./panels";

interface SidePanelProps {
  activePanel: PanelName;
  library?: ReactNode;
  preview?: ReactNode;
  print?: ReactNode;
  overlay?: ReactNode;
}

// The 240-pixel column beside the rail. Only the active panel exists: switching drops the
// previous panel with all its own state.
export function SidePanel({
  activePanel,
  library,
  preview,
  print,
  overlay,
}: SidePanelProps) {
  const panel = {
    library: <div className="h-full">{library}</div>,
    preview,
    print: <div className="h-full">{print}</div>,
  }[activePanel];
  return (
    <aside
      data-panel={activePanel}
      className="left-panel-scrollbar relative h-full w-[240px] shrink-0 overflow-y-auto border-r border-apple-border bg-white"
    >
      <Fragment key={activePanel}>{panel}</Fragment>
      {overlay}
    </aside>
  );
}
