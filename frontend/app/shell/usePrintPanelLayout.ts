import { useEffect, useRef, type Dispatch, type SetStateAction } from "react";
import type {
  FrameSizeOption,
  MatBoardOption,
} from "../catalog/catalogOptions";
import type { PrintViewport } from "../editor/printViewport";
import type { LibraryPhoto } from "../library/libraryPhoto";
import type { PrintSettings } from "../print/printSettings";
import type { PanelName } from "./panels";
import { printCanvasKeyOf, printPanelPhotoSize } from "./printLayoutRules";

interface PrintPanelInputs {
  activePanel: PanelName;
  savedViewport: PrintViewport | null;
  frame: FrameSizeOption;
  board: MatBoardOption | null;
  matWidth: number;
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
  savedViewport,
  frame,
  board,
  matWidth,
  setPrintSettings,
}: PrintPanelInputs) {
  const innerWidth = savedViewport?.innerWidth_mm;
  const innerHeight = savedViewport?.innerHeight_mm;
  // Only the opening's sides of the report matter here, not its offsets or scale.
  useEffect(() => {
    if (activePanel !== "print") return;
    const size = printPanelPhotoSize(savedViewport, frame, board, matWidth);
    if (!size) return;
    setPrintSettings((current) =>
      current.photo_width_mm === size.photo_width_mm &&
      current.photo_height_mm === size.photo_height_mm
        ? current
        : { ...current, ...size },
    );
  }, [
    activePanel,
    innerWidth,
    innerHeight,
    frame.width_mm,
    frame.height_mm,
    board,
    matWidth,
    setPrintSettings,
  ]);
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
