import { useCallback, useMemo, useState } from "react";
import { PreviewPanel } from "../catalog/PreviewPanel";
import { CanvasArea } from "../editor/CanvasArea";
import { isMatTooLarge, MAT_TOO_LARGE } from "../imaging/previewLoader";
import {
  LibraryDropOverlay,
  LibraryProvider,
} from "../library/LibraryProvider";
import { PhotoLibraryPanel } from "../library/PhotoLibraryPanel";
import { PrinterSettingsPanel } from "../print/PrinterSettingsPanel";
import { AboutDialog } from "./AboutDialog";
import { AppLayout } from "./AppLayout";
import { invoke } from "./bridge";
import { HelpDialog } from "./HelpDialog";
import type { PanelName } from "./panels";
import { hasPageDrawnFrame } from "./platformUtils";
import {
  frameLayoutKeyOf,
  paperFrame,
  printPanelPhotoSize,
} from "./printLayoutRules";
import { SideNav } from "./SideNav";
import { SidePanel } from "./SidePanel";
import { TitleBar } from "./TitleBar";
import { useFrameTurn } from "./useFrameTurn";
import { useHeldViewport } from "./useHeldViewport";
import { useMaximizedState } from "./useMaximizedState";
import { usePageHeightFix } from "./usePageHeightFix";
import { usePhotoSelection } from "./usePhotoSelection";
import { usePrinters } from "./usePrinters";
import { usePrintHandler } from "./usePrintHandler";
import { usePrintPanelLayout } from "./usePrintPanelLayout";
import { useStoredChoices } from "./useStoredChoices";
import { useWindowDecorations } from "./useWindowDecorations";

// The one page: it owns every piece of state that more than one panel needs and hands it to
// the side panels and the canvas. The photo library it holds above the panels, so that photos
// arrive whichever panel is shown.
export function HomePage() {
  return (
    <LibraryProvider>
      <HomeScreen />
    </LibraryProvider>
  );
}

function HomeScreen() {
  const [activePanel, setActivePanel] = useState<PanelName>("library");
  const [isAboutOpen, setIsAboutOpen] = useState(false);
  const [isHelpOpen, setIsHelpOpen] = useState(false);
  const [shouldResetCanvas, setShouldResetCanvas] = useState(false);
  const requestCanvasReset = useCallback(() => setShouldResetCanvas(true), []);

  const choices = useStoredChoices();
  const { printSettings, setPrintSettings } = choices;
  const { printers, printerSearch, onRefreshPrinters } =
    usePrinters(setPrintSettings);
  useWindowDecorations();
  const framed = hasPageDrawnFrame();
  const isMaximized = useMaximizedState(framed);
  usePageHeightFix();
  const selection = usePhotoSelection(setPrintSettings, requestCanvasReset);
  const { selectedPhoto } = selection;
  const photoId = selectedPhoto?.id ?? null;
  const { isFrameTurned, onFrameTurnChange } = useFrameTurn(photoId);
  const { selectedFrameSize: frame, selectedMatBoard: board } = choices;
  const matWidth = choices.selectedMatWidth;
  const opening = useMemo(
    () => printPanelPhotoSize(null, frame, board, matWidth, isFrameTurned),
    [frame, board, matWidth, isFrameTurned],
  );
  const { savedViewport, layoutViewport, onViewportComputed } = useHeldViewport(
    frameLayoutKeyOf(photoId, opening),
    setPrintSettings,
  );
  // The print's photo size, worked out from what the canvas shows now, so that a Print pressed
  // before the canvas's report arrives still prints the frame as it is shown.
  const printedSize = useMemo(
    () =>
      printPanelPhotoSize(
        layoutViewport,
        frame,
        board,
        matWidth,
        isFrameTurned,
      ),
    [layoutViewport, frame, board, matWidth, isFrameTurned],
  );

  const matError = isMatTooLarge(
    choices.selectedFrameSize,
    choices.selectedMatBoard,
    choices.selectedMatWidth,
  )
    ? MAT_TOO_LARGE
    : null;
  const printJob = useMemo(
    () =>
      selectedPhoto && {
        photo: selectedPhoto,
        settings: { ...printSettings, ...printedSize },
        frame,
        viewport: savedViewport,
        refusal: matError,
      },
    [selectedPhoto, printSettings, printedSize, frame, savedViewport, matError],
  );
  const { isPrinting, onPrintClick } = usePrintHandler(printJob);

  usePrintPanelLayout({
    activePanel,
    savedViewport,
    printedSize,
    photo: selectedPhoto,
    printSettings,
    setPrintSettings,
    requestCanvasReset,
  });

  const isPrintPanel = activePanel === "print";
  const { paper_width_mm, paper_height_mm } = printSettings;
  const paper = useMemo(
    () => paperFrame({ paper_width_mm, paper_height_mm }),
    [paper_width_mm, paper_height_mm],
  );
  const header = framed && (
    <TitleBar
      title="Velmora"
      isMaximized={isMaximized}
      onMinimize={() => void invoke("minimize_window")}
      onToggleMaximize={() => void invoke("toggle_maximize")}
      onClose={() => void invoke("close_window")}
    />
  );

  return (
    <AppLayout
      header={header}
      nav={
        <SideNav
          activePanel={activePanel}
          onSelectPanel={setActivePanel}
          onOpenHelp={() => setIsHelpOpen(true)}
          onOpenAbout={() => setIsAboutOpen(true)}
        />
      }
      sidePanel={
        <SidePanel
          activePanel={activePanel}
          overlay={<LibraryDropOverlay />}
          library={
            <PhotoLibraryPanel
              selectedPhoto={selectedPhoto}
              onSelectPhoto={selection.onSelectPhoto}
              onPhotoDeleted={selection.onPhotoDeleted}
            />
          }
          preview={
            <PreviewPanel
              selectedFrameSize={choices.selectedFrameSize}
              onFrameSizeChange={choices.onFrameSizeChange}
              selectedMatBoard={choices.selectedMatBoard}
              selectedMatWidth={choices.selectedMatWidth}
              onMatBoardChange={choices.onMatBoardChange}
              printSettings={printSettings}
            />
          }
          print={
            <PrinterSettingsPanel
              printers={printers}
              printSettings={printSettings}
              onSettingsChange={choices.onPrintSettingsChange}
              selectedPhoto={selectedPhoto}
              onPrintClick={() => void onPrintClick()}
              isPrinting={isPrinting}
              onOrientationChange={requestCanvasReset}
              onRefreshPrinters={() => void onRefreshPrinters()}
              printerSearch={printerSearch}
              printRefusal={matError}
            />
          }
        />
      }
      content={
        <main className="flex min-w-0 flex-1 cursor-default flex-col bg-apple-gray">
          <CanvasArea
            key={selectedPhoto?.id ?? "no-photo"}
            selectedPhoto={selectedPhoto}
            printSettings={printSettings}
            onImageAdjustmentsChange={selection.onImageAdjustmentsChange}
            onAutoEnhanceChange={selection.onAutoEnhanceChange}
            onImageCrop={selection.onImageCrop}
            onImageReset={selection.onImageReset}
            shouldResetCanvas={shouldResetCanvas}
            onCanvasResetComplete={() => setShouldResetCanvas(false)}
            onViewportComputed={onViewportComputed}
            onFrameTurnChange={onFrameTurnChange}
            savedViewport={savedViewport}
            matError={matError}
            originalFrameSize={choices.selectedFrameSize}
            selectedFrameSize={isPrintPanel ? paper : choices.selectedFrameSize}
            selectedMatBoard={isPrintPanel ? null : choices.selectedMatBoard}
            selectedMatWidth={isPrintPanel ? null : choices.selectedMatWidth}
          />
        </main>
      }
    >
      <HelpDialog isOpen={isHelpOpen} onClose={() => setIsHelpOpen(false)} />
      <AboutDialog isOpen={isAboutOpen} onClose={() => setIsAboutOpen(false)} />
    </AppLayout>
  );
}
