import { useId, type ReactNode } from "react";

interface SettingsSectionProps {
  title: string;
  titleExtra?: ReactNode;
  children: ReactNode;
}

// One titled block of the print panel; the title names the group for assistive technology.
export function SettingsSection({
  title,
  titleExtra,
  children,
}: SettingsSectionProps) {
  const titleId = useId();
  return (
    <section role="group" aria-labelledby={titleId}>
      <div className="mb-2 flex items-center gap-1 text-sm font-medium text-apple-text">
        <span id={titleId}>{title}</span>
        {titleExtra}
      </div>
      {children}
    </section>
  );
}
