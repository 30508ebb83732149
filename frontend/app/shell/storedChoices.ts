import {
  DEFAULT_FRAME_SIZE,
  DEFAULT_MAT_BOARD,
  type FrameSizeOption,
  type MatBoardOption,
} from "../catalog/catalogOptions";
import {
  DEFAULT_PRINT_SETTINGS,
  type PrintSettings,
} from "../print/printSettings";
import { SettingsStorage } from "./SettingsStorage";

// The user's choices from the last run, each checked enough that a damaged or foreign value
// falls back to the default instead of breaking the canvas.

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

const isFiniteNumber = (value: unknown): value is number =>
  typeof value === "number" && Number.isFinite(value);

export function restoredPrintSettings(): PrintSettings {
  const stored = SettingsStorage.getPrintSettings();
  return isRecord(stored)
    ? ({ ...DEFAULT_PRINT_SETTINGS, ...stored } as PrintSettings)
    : { ...DEFAULT_PRINT_SETTINGS };
}

export function restoredFrameSize(): FrameSizeOption {
  const stored = SettingsStorage.getFrameSize();
  const usable =
    isRecord(stored) &&
    typeof stored.name === "string" &&
    isFiniteNumber(stored.width_mm) &&
    isFiniteNumber(stored.height_mm);
  return usable ? (stored as unknown as FrameSizeOption) : DEFAULT_FRAME_SIZE;
}

// A stored choice of no mat reads like nothing stored: the default board then shows with the
// stored width 0, which draws no mat and adds none to the print's photo size.
export function restoredMatBoard(): MatBoardOption {
  const stored = SettingsStorage.getMatBoard();
  const usable =
    isRecord(stored) &&
    typeof stored.name === "string" &&
    typeof stored.color === "string" &&
    Array.isArray(stored.available_widths);
  return usable ? (stored as unknown as MatBoardOption) : DEFAULT_MAT_BOARD;
}

export const usableMatWidth = (width: unknown): number =>
  isFiniteNumber(width) && width >= 0 ? width : 0;

export function restoredMatWidth(): number {
  return usableMatWidth(SettingsStorage.getMatWidth());
}
