import { useEffect, useRef } from "react";
import { invoke } from "../shell/bridge";
import type { OnSettingsChange } from "./settingsChange";

export const DPI_QUERY_DELAY_MS = 150;
export const DPI_QUERY_REPEAT_MS = 500;

// The last query of the page, kept across panels so that reopening the panel at once asks again
// only for another printer.
const _dpiFetchedRef = { lastPrinter: "", ts: 0 };

function isDpiPair(answer: unknown): answer is [number, number] {
  return Array.isArray(answer) && answer.length === 2;
}

// Keeps the printer's resolution in the record, asked shortly after the printer changes.
export function usePrinterDpi(
  printerName: string,
  onSettingsChange: OnSettingsChange,
) {
  const change = useRef(onSettingsChange);
  useEffect(() => {
    change.current = onSettingsChange;
  }, [onSettingsChange]);

  useEffect(() => {
    let isCurrent = true;
    const timer = setTimeout(() => {
      if (printerName === "") return;
      const now = Date.now();
      if (
        _dpiFetchedRef.lastPrinter === printerName &&
        now - _dpiFetchedRef.ts < DPI_QUERY_REPEAT_MS
      ) {
        return;
      }
      _dpiFetchedRef.lastPrinter = printerName;
      _dpiFetchedRef.ts = now;
      invoke("get_printer_dpi_cross_platform", { printerName }).then(
        (answer) => {
          if (!isCurrent || !isDpiPair(answer)) return;
          const [x, y] = answer;
          change.current((current) => ({
            ...current,
            printer_dpi_x: x,
            printer_dpi_y: y,
          }));
        },
        // An unreadable resolution keeps the last known one; the print falls back on it.
        () => {},
      );
    }, DPI_QUERY_DELAY_MS);
    return () => {
      isCurrent = false;
      clearTimeout(timer);
    };
  }, [printerName]);
}
