import type { PrintSettings } from "./printSettings";

// A whole new record, or a function applied to whatever record is current when it lands.
export type SettingsUpdate =
  PrintSettings | ((current: PrintSettings) => PrintSettings);

export type OnSettingsChange = (update: SettingsUpdate) => void;

// An absent path means the print is not converted to a printer profile.
export function withIccPath(
  settings: PrintSettings,
  path: string,
): PrintSettings {
  const { printer_icc_path: _dropped, ...rest } = settings;
  return path === "" ? rest : { ...rest, printer_icc_path: path };
}
