import { useEffect, useRef, type Dispatch, type SetStateAction } from "react";
import type { PrintViewport } from "../editor/printViewport";
import type { LibraryPhoto } from "../library/libraryPhoto";
import type { PrintSettings } from "../print/printSettings";
import type { PanelName } from "./panels";
import { printCanvasKeyOf, type PhotoSize } from "./printLayoutRules";

interface PrintPanelInputs {
  activePanel: PanelName;
  savedViewport: PrintViewport | null;
  // The frame's opening as the canvas shows it, which the printed photo takes.
  printedSize: PhotoSize | null;
  photo: LibraryPhoto | null;
  printSettings: PrintSettings;
  setPrintSettings: Dispatch<SetStateAction<PrintSettings>>;
  requestCanvasReset: () => void;
}

// While the Print panel shows, the printed photo takes the size of the frame's opening, and
// the canvas lays out the page again whenever the photo or the paper changes.
export function usePrintPanelLayout(inputs: PrintPanelInputs): void {
  usePrintedPhotoSize(inputs);
  usePrintCanvasRedraw(inputs);
}

function usePrintedPhotoSize({
  activePanel,
  printedSize,
  setPrintSettings,
}: PrintPanelInputs) {
  const width = printedSize?.photo_width_mm;
  const height = printedSize?.photo_height_mm;
  useEffect(() => {
    if (activePanel !== "print" || width === undefined || height === undefined)
      return;
    setPrintSettings((current) =>
      current.photo_width_mm === width && current.photo_height_mm === height
        ? current
        : { ...current, photo_width_mm: width, photo_height_mm: height },
    );
  }, [activePanel, width, height, setPrintSettings]);
}

function usePrintCanvasRedraw({
  activePanel,
  savedViewport,
  photo,
  printSettings,
  requestCanvasReset,
}: PrintPanelInputs) {
  const printCanvasKey = useRef("");
  useEffect(() => {
    if (activePanel !== "print") {
      printCanvasKey.current = "";
      return;
    }
    const { paper_width_mm, paper_height_mm } = printSettings;
    if (!photo || !paper_width_mm || !paper_height_mm) return;
    const key = printCanvasKeyOf(photo.id, printSettings);
    if (key === printCanvasKey.current) return;
    printCanvasKey.current = key;
    requestCanvasReset();
  }, [activePanel, savedViewport, photo, printSettings, requestCanvasReset]);
}
