import { fireEvent, render, screen, within } from "@testing-library/react";
import { useState } from "react";
import { vi } from "vitest";
import type { LibraryPhoto } from "../../library/libraryPhoto";
import { freshOperationState } from "../../library/libraryPhoto";
import { PrinterSettingsPanel } from "../PrinterSettingsPanel";
import {
  DEFAULT_PRINT_SETTINGS,
  type PrinterInfo,
  type PrintSettings,
} from "../printSettings";
import type { PrinterSearch } from "../printerOptions";
import type { SettingsUpdate } from "../settingsChange";

export const PHOTO: LibraryPhoto = {
  id: "photo-1",
  name: "harbour.jpg",
  dataUrl: "",
  originalDataUrl: "",
  thumbnailDataUrl: "",
  operationState: freshOperationState(),
};

export function printer(
  name: string,
  status = "Ready",
  is_default = false,
): PrinterInfo {
  return {
    name,
    status,
    is_default,
    driver_name: "",
    port_name: "",
    location: "",
    comment: "",
  };
}

interface PanelOptions {
  settings?: Partial<PrintSettings>;
  printers?: PrinterInfo[];
  selectedPhoto?: LibraryPhoto | null;
  isPrinting?: boolean;
  printRefusal?: string | null;
  printerSearch?: PrinterSearch;
}

// The panel under a stand-in for the home page, which owns the record and applies each update
// (a whole record or a function of the current one) as the home page does.
export function renderPanel(options: PanelOptions = {}) {
  const state = {
    record: { ...DEFAULT_PRINT_SETTINGS, ...options.settings } as PrintSettings,
  };
  const updates: SettingsUpdate[] = [];
  const onOrientationChange = vi.fn();
  const onRefreshPrinters = vi.fn();
  const onPrintClick = vi.fn();
  // The record each Print was pressed with, as the home page has it: the one it last rendered.
  const printed: PrintSettings[] = [];
  let setOutside: (record: PrintSettings) => void = () => {};

  function HomePageStandIn() {
    const [record, setRecord] = useState(state.record);
    setOutside = (next) => {
      state.record = next;
      setRecord(next);
    };
    const onSettingsChange = (update: SettingsUpdate) => {
      updates.push(update);
      state.record =
        typeof update === "function" ? update(state.record) : update;
      setRecord(state.record);
    };
    return (
      <PrinterSettingsPanel
        printers={options.printers ?? []}
        printSettings={record}
        onSettingsChange={onSettingsChange}
        selectedPhoto={
          options.selectedPhoto === undefined ? PHOTO : options.selectedPhoto
        }
        onPrintClick={() => {
          printed.push(record);
          onPrintClick();
        }}
        isPrinting={options.isPrinting}
        onOrientationChange={onOrientationChange}
        onRefreshPrinters={onRefreshPrinters}
        printRefusal={options.printRefusal}
        printerSearch={options.printerSearch}
      />
    );
  }

  const view = render(<HomePageStandIn />);
  return {
    ...view,
    state,
    updates,
    onOrientationChange,
    onRefreshPrinters,
    onPrintClick,
    printed,
    // A change of the record that comes from elsewhere (another panel, an earlier answer).
    setRecord: (record: PrintSettings) => setOutside(record),
  };
}

export const section = (title: string) =>
  screen.getByRole("group", { name: title });

export function selectControl(title: string) {
  return within(section(title))
    .getAllByRole("button")
    .find((button) => button.getAttribute("aria-haspopup") === "listbox")!;
}

export function optionsOf(title: string) {
  const control = selectControl(title);
  if (control.getAttribute("aria-expanded") !== "true")
    fireEvent.click(control);
  return screen.getAllByRole("option");
}

export function optionByLabel(title: string, label: string) {
  const option = optionsOf(title).find(
    (item) => item.firstElementChild?.firstElementChild?.textContent === label,
  );
  if (!option) throw new Error(`no option ${label}`);
  return option;
}

export function choose(title: string, label: string) {
  fireEvent.mouseDown(optionByLabel(title, label));
}
