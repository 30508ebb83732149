import { RefreshCw, Settings } from "lucide-react";
import { invoke } from "../shell/bridge";
import { cx } from "../ui/classNames";
import { Select } from "../ui/Select";
import { NO_PRINTER_LABEL, printerOptions } from "./printerOptions";
import type { PrinterInfo } from "./printSettings";

interface PrinterSectionProps {
  printers: readonly PrinterInfo[];
  printerName: string;
  onChoosePrinter: (name: string) => void;
  onRefreshPrinters: () => void;
}

const SIDE_BUTTON =
  "flex flex-1 items-center justify-center gap-1 rounded border border-apple-button bg-white px-2 py-1.5 text-xs text-apple-text hover:bg-apple-gray";

// The preferences dialog belongs to the printer's driver; nothing here waits for it.
function openPreferences(printerName: string) {
  invoke("open_printer_settings", { printerName }).catch(() => {});
}

export function PrinterSection({
  printers,
  printerName,
  onChoosePrinter,
  onRefreshPrinters,
}: PrinterSectionProps) {
  const hasPrinter = printerName !== "";
  return (
    <>
      <Select
        options={printerOptions(printers)}
        value={printerName}
        onChange={onChoosePrinter}
        placeholder={NO_PRINTER_LABEL}
      />
      <div className="mt-2 flex gap-2">
        <button
          type="button"
          title="Refresh printer list"
          onClick={() => onRefreshPrinters()}
          className={SIDE_BUTTON}
        >
          <RefreshCw size={14} />
          Refresh
        </button>
        <button
          type="button"
          title={
            hasPrinter ? "Open printer preferences" : "Select a printer first"
          }
          disabled={!hasPrinter}
          onClick={() => openPreferences(printerName)}
          className={cx(
            SIDE_BUTTON,
            !hasPrinter && "cursor-not-allowed opacity-50",
          )}
        >
          <Settings size={14} />
          Preferences
        </button>
      </div>
    </>
  );
}
