import type { LucideIcon } from "lucide-react";
import type { ReactNode } from "react";
import { cx } from "../ui/classNames";

export interface GuideEntry {
  icon: LucideIcon;
  iconClass?: string;
  name: string;
  text: string;
}

interface GuideSectionProps {
  number: number;
  title: string;
  entries?: GuideEntry[];
  iconClass?: string;
  children?: ReactNode;
}

export function KeyCap({ children }: { children: ReactNode }) {
  return (
    <kbd className="rounded border border-gray-300 bg-white px-1.5 py-0.5 font-mono text-xs">
      {children}
    </kbd>
  );
}

// A numbered section of the guide: its badge and heading, then its entries.
export function GuideSection({
  number,
  title,
  entries = [],
  iconClass,
  children,
}: GuideSectionProps) {
  return (
    <section>
      <div className="mb-3 flex items-center gap-2">
        <span className="flex h-6 w-6 items-center justify-center rounded-full bg-blue-100 text-xs font-bold text-apple-blue">
          {number}
        </span>
        <h3 className="font-semibold text-gray-900">{title}</h3>
      </div>
      {entries.length > 0 && (
        <ul className="space-y-3 pl-8">
          {entries.map(({ icon: Icon, name, text, iconClass: own }) => (
            <li key={name} className="flex items-start gap-3">
              <Icon
                size={16}
                className={cx("mt-0.5 shrink-0", own ?? iconClass)}
              />
              <div>
                <p className="text-sm font-semibold text-gray-900">{name}</p>
                <p className="text-sm text-gray-600">{text}</p>
              </div>
            </li>
          ))}
        </ul>
      )}
      {children}
    </section>
  );
}
