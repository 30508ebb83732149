import type { SelectOption } from "../ui/Select";
import type { PrinterInfo } from "./printSettings";

export const DISABLED_PRINTER_STATUSES: readonly string[] = [
  "Offline",
  "Error",
  "Not Available",
  "Paused",
];

export const NO_PRINTER_LABEL = "Select Printer";

export function printerLabel(printer: PrinterInfo): string {
  if (printer.status === "" || printer.status === "Ready") return printer.name;
  return `${printer.name} (${printer.status})`;
}

// The list's first entry clears the choice; a printer that cannot print now is shown but not choosable.
export function printerOptions(
  printers: readonly PrinterInfo[],
): SelectOption[] {
  return [
    { value: "", label: NO_PRINTER_LABEL },
    ...printers.map((printer) => ({
      value: printer.name,
      label: printerLabel(printer),
      disabled: DISABLED_PRINTER_STATUSES.includes(printer.status),
    })),
  ];
}
