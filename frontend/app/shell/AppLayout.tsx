import type { ReactNode } from "react";

interface AppLayoutProps {
  header?: ReactNode;
  nav?: ReactNode;
  sidePanel?: ReactNode;
  content?: ReactNode;
  children?: ReactNode;
}

// The whole window: title bar on top, then rail, side panel and content side by side; children
// are the dialogs, which draw themselves above everything.
export function AppLayout({
  header,
  nav,
  sidePanel,
  content,
  children,
}: AppLayoutProps) {
  return (
    <div className="flex h-full min-h-0 flex-col overflow-hidden bg-apple-gray font-apple text-apple-text">
      {header}
      <div className="flex min-h-0 flex-1 overflow-hidden">
        {nav}
        {sidePanel}
        {content}
      </div>
      {children}
    </div>
  );
}
