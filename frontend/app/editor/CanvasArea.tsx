import { useCallback, useState } from "react";
import type {
  FrameSizeOption,
  MatBoardOption,
} from "../catalog/catalogOptions";
import {
  useImageProcessing,
  type ImageFailureCause,
} from "../imaging/useImageProcessing";
import type {
  CropRect,
  LibraryPhoto,
  PhotoAdjustments,
} from "../library/libraryPhoto";
import type { PrintSettings } from "../print/printSettings";
import { useToast } from "../ui/toastContext";
import { AdjustmentsModal } from "./AdjustmentsModal";
import { CanvasEditorView } from "./CanvasEditorView";
import { EmptyCanvas } from "./CanvasOverlay";
import { CanvasToolbar } from "./CanvasToolbar";
import { ImageCropModal } from "./ImageCropModal";
import type { PrintViewport } from "./printViewport";
import { ResetPhotoDialog } from "./ResetPhotoDialog";
import type { ZoomChoice } from "./stageGeometry";
import { useCanvasScene } from "./useCanvasScene";
import { useEnhanceToggle } from "./useEnhanceToggle";

export interface CanvasAreaProps {
  selectedPhoto: LibraryPhoto | null;
  printSettings: PrintSettings;
  onImageAdjustmentsChange: (adjustments: PhotoAdjustments) => void;
  // Told whether the photo shown is auto-enhanced, so that the print replays it.
  onAutoEnhanceChange?: (isAutoEnhanced: boolean) => void;
  onImageCrop: (dataUrl: string, cropRect: CropRect) => void;
  onImageReset: () => void;
  selectedMatBoard: MatBoardOption | null;
  selectedMatWidth: number | null;
  selectedFrameSize: FrameSizeOption | null;
  originalFrameSize?: FrameSizeOption;
  shouldResetCanvas?: boolean;
  onCanvasResetComplete?: () => void;
  onViewportComputed?: (viewport: PrintViewport) => void;
  // Told whether the frame is shown turned, each time a picture or a crop decides it.
  onFrameTurnChange?: (isTurned: boolean) => void;
  savedViewport?: PrintViewport | null;
  // Why the chosen frame and mat cannot be printed, shown over the stage.
  matError?: string | null;
}

type OpenDialog = "crop" | "adjustments" | "reset" | null;

const FAILURE_TITLES: Record<ImageFailureCause, string> = {
  load: "Image Load Error",
  invalid: "Invalid Image",
  enhancement: "Enhancement Error",
};

export function CanvasArea(props: CanvasAreaProps) {
  const { selectedPhoto: photo, printSettings } = props;
  const { showError } = useToast();
  const [zoom, setZoom] = useState<ZoomChoice>("Fit");
  const [openDialog, setOpenDialog] = useState<OpenDialog>(null);
  const closeDialog = useCallback(() => setOpenDialog(null), []);

  const processing = useImageProcessing(
    photo,
    props.onImageAdjustmentsChange,
    printSettings,
    props.selectedFrameSize,
    props.selectedMatBoard,
    props.selectedMatWidth,
    (message, cause) => showError(FAILURE_TITLES[cause], message),
    props.onAutoEnhanceChange,
  );
  const scene = useCanvasScene(props, zoom, processing);
  const enhance = useEnhanceToggle({ ...processing, showError });

  const handleCropResult = (dataUrl: string, cropRect: CropRect) => {
    if (cropRect.rotated !== undefined) scene.turnFrame(cropRect.rotated);
    props.onImageCrop(dataUrl, cropRect);
  };

  const handleAdjustmentsApply = (adjustments: PhotoAdjustments) => {
    if (!processing.isImageLibraryReady) {
      showError(
        "Image Processing Not Ready",
        "Please wait for the image processing engine to initialize.",
      );
      return;
    }
    props.onImageAdjustmentsChange(adjustments);
  };

  const confirmReset = () => {
    setOpenDialog(null);
    try {
      props.onImageReset();
      processing.resetEdits();
      scene.recentre();
      scene.setIsImageLoaded(false);
      scene.setVeiled(false);
    } catch (error) {
      console.error("CanvasArea: Failed to reset image:", error);
    }
  };

  return (
    <div className="flex min-h-0 min-w-0 flex-1 flex-col">
      <CanvasToolbar
        zoom={zoom}
        onZoomChange={setZoom}
        hasPhoto={photo !== null}
        isProcessing={processing.isProcessing}
        isEnhancing={enhance.isEnhancing}
        isAutoEnhanced={processing.isAutoEnhanced}
        onCrop={() => setOpenDialog("crop")}
        onToggleEnhance={() => void enhance.toggleAutoEnhance()}
        onAdjust={() => setOpenDialog("adjustments")}
        onReset={() => setOpenDialog("reset")}
      />
      <div
        ref={scene.areaRef}
        className="relative min-h-0 flex-1 overflow-hidden"
      >
        {photo ? (
          <CanvasEditorView
            scene={scene}
            zoom={zoom}
            notice={props.matError ?? null}
          />
        ) : (
          <EmptyCanvas />
        )}
      </div>
      {photo && (
        <>
          <ImageCropModal
            key={photo.id}
            photo={photo}
            isOpen={openDialog === "crop"}
            onClose={closeDialog}
            onCrop={handleCropResult}
            printSettings={printSettings}
            selectedFrameSize={props.selectedFrameSize}
            selectedMatBoard={props.selectedMatBoard}
            selectedMatWidth={props.selectedMatWidth}
            isLandscapeMode={scene.isLandscapeMode}
          />
          <AdjustmentsModal
            photo={photo}
            isOpen={openDialog === "adjustments"}
            onClose={closeDialog}
            onApply={handleAdjustmentsApply}
            printSettings={printSettings}
            selectedFrameSize={props.selectedFrameSize}
            selectedMatBoard={props.selectedMatBoard}
            selectedMatWidth={props.selectedMatWidth}
            adjustmentBaseUrl={processing.adjustmentBaseUrl}
          />
        </>
      )}
      <ResetPhotoDialog
        isOpen={openDialog === "reset"}
        onConfirm={confirmReset}
        onCancel={closeDialog}
      />
    </div>
  );
}
