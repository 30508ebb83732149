import { useState } from "react";
import { AboutDialog } from "./AboutDialog";
import { AppLayout } from "./AppLayout";
import { invoke } from "./bridge";
import { HelpDialog } from "./HelpDialog";
import type { PanelName } from "./panels";
import { hasPageDrawnFrame } from "./platformUtils";
import { SideNav } from "./SideNav";
import { SidePanel } from "./SidePanel";
import { TitleBar } from "./TitleBar";
import { useMaximizedState } from "./useMaximizedState";
import { usePageHeightFix } from "./usePageHeightFix";

// The window's frame, rail and dialogs; the panels and the canvas join it with their own work.
export function HomePage() {
  const [activePanel, setActivePanel] = useState<PanelName>("library");
  const [isAboutOpen, setIsAboutOpen] = useState(false);
  const [isHelpOpen, setIsHelpOpen] = useState(false);
  const framed = hasPageDrawnFrame();
  const isMaximized = useMaximizedState(framed);
  usePageHeightFix();

  const header = framed && (
    <TitleBar
      title="Velmora"
      isMaximized={isMaximized}
      onMinimize={() => void invoke("minimize_window")}
      onToggleMaximize={() => void invoke("toggle_maximize")}
      onClose={() => void invoke("close_window")}
    />
  );

  return (
    <AppLayout
      header={header}
      nav={
        <SideNav
          activePanel={activePanel}
          onSelectPanel={setActivePanel}
          onOpenHelp={() => setIsHelpOpen(true)}
          onOpenAbout={() => setIsAboutOpen(true)}
        />
      }
      sidePanel={<SidePanel activePanel={activePanel} />}
      content={<main className="flex min-w-0 flex-1 flex-col bg-apple-gray" />}
    >
      <HelpDialog isOpen={isHelpOpen} onClose={() => setIsHelpOpen(false)} />
      <AboutDialog isOpen={isAboutOpen} onClose={() => setIsAboutOpen(false)} />
    </AppLayout>
  );
}
