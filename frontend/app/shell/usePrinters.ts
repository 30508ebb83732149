import {
  useCallback,
  useEffect,
  useState,
  type Dispatch,
  type SetStateAction,
} from "react";
import type { PrintSettings, PrinterInfo } from "../print/printSettings";
import { invoke } from "./bridge";
import { choosePrinterName } from "./printLayoutRules";

// The installed printers, asked at mount and on every refresh; the record's printer follows
// the list by the printer rule.
export function usePrinters(
  setPrintSettings: Dispatch<SetStateAction<PrintSettings>>,
) {
  const [printers, setPrinters] = useState<PrinterInfo[]>([]);

  const onRefreshPrinters = useCallback(async () => {
    let answer: PrinterInfo[];
    try {
      answer = await invoke<PrinterInfo[]>("get_printers_cross_platform");
    } catch {
      // A failed query keeps the list and the chosen printer as they were; the panel offers
      // the refresh again.
      return;
    }
    setPrinters(answer);
    setPrintSettings((current) => {
      const name = choosePrinterName(current.printer_name, answer);
      return name === current.printer_name
        ? current
        : { ...current, printer_name: name };
    });
  }, [setPrintSettings]);

  useEffect(() => {
    void onRefreshPrinters();
  }, [onRefreshPrinters]);

  return { printers, onRefreshPrinters };
}
