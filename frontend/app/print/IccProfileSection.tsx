import { FolderOpen } from "lucide-react";
import { useState, type MutableRefObject } from "react";
import { invoke } from "../shell/bridge";
import { ToggleSwitch } from "../ui/ToggleSwitch";
import { IccPathField } from "./IccPathField";
import type { PrintSettings } from "./printSettings";
import { withIccPath, type OnSettingsChange } from "./settingsChange";

interface IccProfileSectionProps {
  settings: PrintSettings;
  onSettingsChange: OnSettingsChange;
  settlePathRef?: MutableRefObject<(() => void) | null>;
}

export function IccProfileSection({
  settings,
  onSettingsChange,
  settlePathRef,
}: IccProfileSectionProps) {
  const [iccEnabled, setIccEnabled] = useState(
    () => (settings.printer_icc_path ?? "") !== "",
  );

  const toggle = (on: boolean) => {
    setIccEnabled(on);
    if (!on) onSettingsChange(withIccPath(settings, ""));
  };

  // The dialog may stay open for long; its answer joins whatever the record has become meanwhile.
  const browse = () => {
    invoke<string | null>("select_icc_file").then(
      (path) => {
        if (typeof path !== "string" || path === "") return;
        onSettingsChange((current) => withIccPath(current, path));
      },
      () => {},
    );
  };

  return (
    <div>
      <ToggleSwitch
        checked={iccEnabled}
        onChange={toggle}
        label="Use Custom ICC Profile"
      />
      {iccEnabled && (
        <div className="mt-2 flex gap-2">
          <IccPathField
            path={settings.printer_icc_path ?? ""}
            onSettle={(path) =>
              onSettingsChange((current) => withIccPath(current, path))
            }
            settleRef={settlePathRef}
          />
          <button
            type="button"
            title="Browse and select ICC profile file"
            onClick={browse}
            className="flex shrink-0 items-center justify-center rounded bg-apple-blue px-2 text-white hover:bg-blue-600"
          >
            <FolderOpen size={16} />
          </button>
        </div>
      )}
    </div>
  );
}
