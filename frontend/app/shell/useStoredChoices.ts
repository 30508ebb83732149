import { useCallback, useEffect, useState } from "react";
import type {
  FrameSizeOption,
  MatBoardOption,
} from "../catalog/catalogOptions";
import type { PrintSettings } from "../print/printSettings";
import { matBorderMm } from "./printLayoutRules";
import { SettingsStorage } from "./SettingsStorage";
import { useCatalogFallback } from "./useCatalogFallback";
import {
  restoredFrameSize,
  restoredMatBoard,
  restoredMatWidth,
  restoredPrintSettings,
  usableMatWidth,
} from "./storedChoices";

export type PrintSettingsChange =
  PrintSettings | ((current: PrintSettings) => PrintSettings);

// The choices that outlive the page: restored once, stored on every change.
export function useStoredChoices() {
  const [printSettings, setPrintSettings] = useState(restoredPrintSettings);
  const [selectedFrameSize, setSelectedFrameSize] = useState(restoredFrameSize);
  const [selectedMatBoard, setSelectedMatBoard] =
    useState<MatBoardOption | null>(restoredMatBoard);
  const [selectedMatWidth, setSelectedMatWidth] = useState(restoredMatWidth);

  // The first value is written too, so a restored record goes back with its defaults filled in.
  useEffect(
    () => SettingsStorage.savePrintSettings(printSettings),
    [printSettings],
  );

  const onFrameSizeChange = useCallback((frameSize: FrameSizeOption) => {
    setSelectedFrameSize(frameSize);
    SettingsStorage.saveFrameSize(frameSize);
  }, []);

  const onMatBoardChange = useCallback(
    (board: MatBoardOption | null, width?: number | null) => {
      const taken = usableMatWidth(width);
      setSelectedMatBoard(board);
      setSelectedMatWidth(taken);
      SettingsStorage.saveMatBoard(board);
      SettingsStorage.saveMatWidth(taken);
      setPrintSettings((current) => ({
        ...current,
        border_mm: matBorderMm(taken),
      }));
    },
    [],
  );

  useCatalogFallback({
    selectedFrameSize,
    selectedMatBoard,
    selectedMatWidth,
    onFrameSizeChange,
    onMatBoardChange,
  });

  const onPrintSettingsChange = useCallback(
    (change: PrintSettingsChange) => setPrintSettings(change),
    [],
  );

  return {
    printSettings,
    setPrintSettings,
    onPrintSettingsChange,
    selectedFrameSize,
    onFrameSizeChange,
    selectedMatBoard,
    selectedMatWidth,
    onMatBoardChange,
  };
}
