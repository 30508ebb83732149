import type { SelectOption } from "../ui/Select";
import type { PrinterInfo } from "./printSettings";

export const DISABLED_PRINTER_STATUSES: readonly string[] = [
  "Offline",
  "Error",
  "Not Available",
  "Paused",
];

export const NO_PRINTER_LABEL = "Select Printer";
export const NO_PRINTERS_FOUND = "No printers found";

// Where the printer query stands: asking, answered with that many printers, or refused (the
// scheduler could not be asked).
export type PrinterSearch =
  | { state: "searching" }
  | { state: "found"; count: number }
  | { state: "failed" };

// What the last query found, as the panel tells it.
export function searchText(search: PrinterSearch): string {
  if (search.state === "searching") return "Looking for printers…";
  if (search.state === "failed") return "The print service is not reachable";
  if (search.count === 0) return NO_PRINTERS_FOUND;
  return search.count === 1
    ? "Found 1 printer"
    : `Found ${search.count} printers`;
}

// Why Print cannot work with the printers as listed: none was found, or none could be asked
// for. A list the scheduler once gave stays usable while a later query fails.
export function printerUnavailable(
  search: PrinterSearch | undefined,
  printers: readonly PrinterInfo[],
): string | null {
  if (!search || printers.length > 0) return null;
  if (search.state === "found") return NO_PRINTERS_FOUND;
  if (search.state === "failed") return "The print service is not reachable";
  return null;
}

export function printerLabel(printer: PrinterInfo): string {
  if (printer.status === "" || printer.status === "Ready") return printer.name;
  return `${printer.name} (${printer.status})`;
}

// The list's first entry clears the choice; a printer that cannot print now is shown but not choosable.
export function printerOptions(
  printers: readonly PrinterInfo[],
  noneLabel = NO_PRINTER_LABEL,
): SelectOption[] {
  return [
    { value: "", label: noneLabel },
    ...printers.map((printer) => ({
      value: printer.name,
      label: printerLabel(printer),
      disabled: DISABLED_PRINTER_STATUSES.includes(printer.status),
    })),
  ];
}
