import {
  Aperture,
  CircleQuestionMark,
  Info,
  Printer,
  Ratio,
  type LucideIcon,
} from "lucide-react";
import { cx } from "../ui/classNames";
import type { PanelName } from "./panels";

interface SideNavProps {
  activePanel: PanelName;
  onSelectPanel: (panel: PanelName) => void;
  onOpenHelp: () => void;
  onOpenAbout: () => void;
}

const PANELS: { panel: PanelName; label: string; icon: LucideIcon }[] = [
  { panel: "library", label: "Library", icon: Aperture },
  { panel: "preview", label: "Preview", icon: Ratio },
  { panel: "print", label: "Print", icon: Printer },
];

function NavButton({
  label,
  icon: Icon,
  isActive,
  onClick,
  className,
}: {
  label: string;
  icon: LucideIcon;
  isActive: boolean;
  onClick: () => void;
  className?: string;
}) {
  return (
    <button
      type="button"
      title={label}
      aria-pressed={isActive}
      onClick={onClick}
      className={cx(
        "flex h-12 w-12 flex-col items-center justify-center gap-0.5 rounded-lg border",
        isActive
          ? "border-apple-blue bg-[#eff6ff] text-apple-blue"
          : "border-transparent text-apple-secondary hover:bg-apple-gray",
        className,
      )}
    >
      <Icon size={18} />
      <span className="text-[10px] leading-none">{label}</span>
    </button>
  );
}

// The navigation rail: the three panels on top, help and about at the bottom.
export function SideNav({
  activePanel,
  onSelectPanel,
  onOpenHelp,
  onOpenAbout,
}: SideNavProps) {
  return (
    <nav className="flex w-16 shrink-0 flex-col items-center gap-2 border-r border-apple-border bg-white py-3">
      {PANELS.map(({ panel, label, icon }) => (
        <NavButton
          key={panel}
          label={label}
          icon={icon}
          isActive={panel === activePanel}
          onClick={() => panel !== activePanel && onSelectPanel(panel)}
        />
      ))}
      <div className="flex-1" />
      <NavButton
        label="Help"
        icon={CircleQuestionMark}
        isActive={false}
        onClick={onOpenHelp}
      />
      <NavButton
        label="About"
        icon={Info}
        isActive={false}
        onClick={onOpenAbout}
        className="mb-2"
      />
    </nav>
  );
}
