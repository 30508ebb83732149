import { useRef } from "react";
import { flushSync } from "react-dom";
import type { LibraryPhoto } from "../library/libraryPhoto";
import { BrightnessCompensation } from "./BrightnessCompensation";
import { IccProfileSection } from "./IccProfileSection";
import { OrientationButtons } from "./OrientationButtons";
import { orientSides } from "./paperSizes";
import { PaperSizeSection } from "./PaperSizeSection";
import { PrintButton } from "./PrintButton";
import { printerUnavailable, type PrinterSearch } from "./printerOptions";
import { PrinterSection } from "./PrinterSection";
import type {
  PageOrientation,
  PrinterInfo,
  PrintSettings,
} from "./printSettings";
import { SettingsSection } from "./SettingsSection";
import type { OnSettingsChange } from "./settingsChange";
import { usePaperSelection } from "./usePaperSelection";
import { usePrinterDpi } from "./usePrinterDpi";

export interface PrinterSettingsPanelProps {
  printers: readonly PrinterInfo[];
  printSettings: PrintSettings;
  onSettingsChange: OnSettingsChange;
  selectedPhoto: LibraryPhoto | null;
  onPrintClick: () => void;
  isPrinting?: boolean;
  onOrientationChange: (orientation: PageOrientation) => void;
  onRefreshPrinters: () => void;
  // Where the printer query stands; without it the list is taken as it is.
  printerSearch?: PrinterSearch;
  // Why Print would be refused as things stand, shown above the button.
  printRefusal?: string | null;
}

// The Print panel: it edits the home page's print settings and hands each edit back whole.
export function PrinterSettingsPanel({
  printers,
  printSettings,
  onSettingsChange,
  selectedPhoto,
  onPrintClick,
  isPrinting = false,
  onOrientationChange,
  onRefreshPrinters,
  printerSearch,
  printRefusal = null,
}: PrinterSettingsPanelProps) {
  const paper = usePaperSelection(printSettings, onSettingsChange);
  // Print uses the profile path as the field shows it, also while its typing has not settled:
  // the text goes into the settings first, and the handler of that new render prints.
  const settlePath = useRef<(() => void) | null>(null);
  const latestPrintClick = useRef(onPrintClick);
  latestPrintClick.current = onPrintClick;
  const print = () => {
    flushSync(() => settlePath.current?.());
    latestPrintClick.current();
  };
  usePrinterDpi(printSettings.printer_name, onSettingsChange);
  const edit = (fields: Partial<PrintSettings>) =>
    onSettingsChange({ ...printSettings, ...fields });

  const turnPage = (orientation: PageOrientation) => {
    const { paper_width_mm: width, paper_height_mm: height } = printSettings;
    edit({ orientation, ...orientSides(width, height, orientation) });
    onOrientationChange(orientation);
  };

  return (
    <div className="left-panel-scrollbar h-full space-y-3 overflow-y-auto p-3">
      <SettingsSection title="Printer">
        <PrinterSection
          printers={printers}
          printerName={printSettings.printer_name}
          onChoosePrinter={(printer_name) => edit({ printer_name })}
          onRefreshPrinters={onRefreshPrinters}
          search={printerSearch}
        />
      </SettingsSection>
      <SettingsSection title="Paper Size">
        <PaperSizeSection
          selectedPaperName={paper.selectedPaperName}
          customWidthText={paper.customWidthText}
          customHeightText={paper.customHeightText}
          onChoosePaper={paper.choosePaper}
          onTypeCustomSide={paper.typeCustomSide}
        />
      </SettingsSection>
      <IccProfileSection
        settings={printSettings}
        onSettingsChange={onSettingsChange}
        settlePathRef={settlePath}
      />
      <BrightnessCompensation
        value={printSettings.print_brightness_compensation}
        onChange={(print_brightness_compensation) =>
          edit({ print_brightness_compensation })
        }
      />
      <SettingsSection
        title="Paper Orientation"
        titleExtra={
          <span className="text-xs font-normal text-apple-secondary">
            (Manual setting)
          </span>
        }
      >
        <OrientationButtons
          orientation={printSettings.orientation}
          onChoose={turnPage}
        />
      </SettingsSection>
      {printRefusal && (
        <p role="alert" className="text-sm font-medium text-red-600">
          {printRefusal}
        </p>
      )}
      <PrintButton
        hasPhoto={selectedPhoto != null}
        hasPrinter={printSettings.printer_name !== ""}
        isPrinting={isPrinting}
        unavailable={printerUnavailable(printerSearch, printers)}
        onPrintClick={print}
      />
    </div>
  );
}
