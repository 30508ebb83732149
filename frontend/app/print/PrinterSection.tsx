import { RefreshCw, Settings } from "lucide-react";
import { invoke } from "../shell/bridge";
import { cx } from "../ui/classNames";
import { Select } from "../ui/Select";
import {
  NO_PRINTER_LABEL,
  NO_PRINTERS_FOUND,
  printerOptions,
  searchText,
  type PrinterSearch,
} from "./printerOptions";
import type { PrinterInfo } from "./printSettings";

interface PrinterSectionProps {
  printers: readonly PrinterInfo[];
  printerName: string;
  onChoosePrinter: (name: string) => void;
  onRefreshPrinters: () => void;
  search?: PrinterSearch;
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
  search,
}: PrinterSectionProps) {
  const hasPrinter = printerName !== "";
  const isSearching = search?.state === "searching";
  const noneFound = search?.state === "found" && printers.length === 0;
  const noneLabel = noneFound ? NO_PRINTERS_FOUND : NO_PRINTER_LABEL;
  return (
    <>
      <Select
        options={printerOptions(printers, noneLabel)}
        value={printerName}
        onChange={onChoosePrinter}
        placeholder={noneLabel}
      />
      <div className="mt-2 flex gap-2">
        <button
          type="button"
          title="Refresh printer list"
          disabled={isSearching}
          aria-busy={isSearching}
          onClick={() => onRefreshPrinters()}
          className={cx(SIDE_BUTTON, isSearching && "cursor-wait")}
        >
          <RefreshCw size={14} className={cx(isSearching && "animate-spin")} />
          {isSearching ? "Refreshing…" : "Refresh"}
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
      {search && (
        <p
          role="status"
          className="mt-1.5 text-xs text-apple-secondary"
          data-printer-search={search.state}
        >
          {searchText(search)}
        </p>
      )}
    </>
  );
}
