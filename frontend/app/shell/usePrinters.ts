import {
  useCallback,
  useEffect,
  useState,
  type Dispatch,
  type SetStateAction,
} from "react";
import type { PrinterSearch } from "../print/printerOptions";
import type { PrintSettings, PrinterInfo } from "../print/printSettings";
import { invoke } from "./bridge";
import { choosePrinterName } from "./printLayoutRules";

// The installed printers, asked at mount and on every refresh; the record's printer follows
// the list by the printer rule. The search tells the panel what the last query found.
export function usePrinters(
  setPrintSettings: Dispatch<SetStateAction<PrintSettings>>,
) {
  const [printers, setPrinters] = useState<PrinterInfo[]>([]);
  const [printerSearch, setPrinterSearch] = useState<PrinterSearch>({
    state: "searching",
  });

  const onRefreshPrinters = useCallback(async () => {
    setPrinterSearch({ state: "searching" });
    let answer: PrinterInfo[];
    try {
      answer = await invoke<PrinterInfo[]>("get_printers_cross_platform");
    } catch {
      // A failed query keeps the list and the chosen printer as they were; the panel offers
      // the refresh again.
      setPrinterSearch({ state: "failed" });
      return;
    }
    setPrinters(answer);
    setPrinterSearch({ state: "found", count: answer.length });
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

  return { printers, printerSearch, onRefreshPrinters };
}
