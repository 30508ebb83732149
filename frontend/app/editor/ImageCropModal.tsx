import {
  useCallback,
  useEffect,
  useRef,
  useState,
  type SyntheticEvent,
} from "react";
import ReactCrop, { type Crop, type PixelCrop } from "react-image-crop";
import type {
  FrameSizeOption,
  MatBoardOption,
} from "../catalog/catalogOptions";
import type { CropRect, LibraryPhoto } from "../library/libraryPhoto";
import type { PrintSettings } from "../print/printSettings";
import {
  Dialog,
  DialogBody,
  DialogFooter,
  DialogHeader,
  DialogTitle,
} from "../ui/Dialog";
import { DialogContent } from "../ui/DialogContent";
import { CropPresetBar } from "./CropPresetBar";
import { CropSliders } from "./CropSliders";
import {
  cropRectFromSelection,
  makeInitialSelection,
  toPixelSelection,
  wholePicture,
} from "./cropGeometry";
import {
  freeChoice,
  initialChoice,
  sizeChoice,
  squareChoice,
  toggleOrientation,
  type AspectChoice,
} from "./cropPresets";
import {
  clearCropPreview,
  drawCropPreview,
  encodeCropPreview,
  layoutOf,
} from "./cropPreview";
import { useCropPicture } from "./useCropPicture";

export interface ImageCropModalProps {
  photo: LibraryPhoto;
  isOpen: boolean;
  onClose: () => void;
  onCrop: (dataUrl: string, cropRect: CropRect) => void;
  printSettings: PrintSettings;
  selectedFrameSize: FrameSizeOption | null;
  selectedMatBoard: MatBoardOption | null;
  selectedMatWidth: number | null;
  isLandscapeMode?: boolean;
}

const MIN_SELECTION_PX = 50;

// Nothing of an opening survives: the dialog's state lives in a part that exists only while open.
export function ImageCropModal(props: ImageCropModalProps) {
  if (!props.isOpen) return null;
  return <OpenCropDialog {...props} />;
}

function NoPicture() {
  return (
    <div className="flex h-[300px] w-full flex-col items-center justify-center rounded bg-gray-100 text-gray-500">
      <p className="font-medium">No image available</p>
      <p className="text-sm">Please select a valid image</p>
    </div>
  );
}

function OpenCropDialog({
  photo,
  onClose,
  onCrop,
  printSettings,
  selectedFrameSize: frame,
  selectedMatBoard: board,
  selectedMatWidth: matWidth,
  isLandscapeMode = false,
}: ImageCropModalProps) {
  const source = useCropPicture(photo, frame, board, matWidth);
  const imageRef = useRef<HTMLImageElement>(null);
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const [loadedSource, setLoadedSource] = useState<string | null>(null);
  const [selection, setSelection] = useState<Crop>();
  const [completedSelection, setCompletedSelection] = useState<PixelCrop>();
  const [scale, setScale] = useState(1);
  const [rotate, setRotate] = useState(0);
  const [choice, setChoice] = useState<AspectChoice>(() =>
    initialChoice(frame, isLandscapeMode),
  );
  const isPictureLoaded = source !== null && loadedSource === source;

  // A change of what the dialog was opened for starts it over.
  useEffect(() => {
    setSelection(undefined);
    setCompletedSelection(undefined);
    setScale(1);
    setRotate(0);
    setChoice(initialChoice(frame, isLandscapeMode));
    if (canvasRef.current) clearCropPreview(canvasRef.current);
  }, [photo, printSettings, frame, board, matWidth, isLandscapeMode]);

  const selectAnew = useCallback((aspect: number | undefined) => {
    const image = imageRef.current;
    if (!image) return;
    const initial = makeInitialSelection(aspect, image.width, image.height);
    setSelection(initial);
    setCompletedSelection(toPixelSelection(initial, layoutOf(image)));
  }, []);

  // A new forced aspect or orientation makes a new centred selection on a shown picture.
  const { aspect, isLandscape } = choice;
  const shape = useRef({ aspect, isLandscape });
  useEffect(() => {
    const last = shape.current;
    shape.current = { aspect, isLandscape };
    const isChanged =
      last.aspect !== aspect || last.isLandscape !== isLandscape;
    if (isChanged && isPictureLoaded && aspect) selectAnew(aspect);
  }, [aspect, isLandscape, isPictureLoaded, selectAnew]);

  // The preview is the result Apply hands on: what the selection covers on the picture as shown.
  const shownSelection = completedSelection ?? selection;
  useEffect(() => {
    const image = imageRef.current;
    const canvas = canvasRef.current;
    if (!isPictureLoaded || !image || !canvas) return;
    const layout = layoutOf(image);
    const rect = shownSelection
      ? cropRectFromSelection(
          toPixelSelection(shownSelection, layout),
          layout,
          rotate,
          scale,
        )
      : wholePicture(rotate);
    drawCropPreview(canvas, image, rect, window.devicePixelRatio || 1);
  }, [isPictureLoaded, shownSelection, rotate, scale]);

  const onPictureLoad = (event: SyntheticEvent<HTMLImageElement>) => {
    setLoadedSource(event.currentTarget.getAttribute("src"));
    selectAnew(aspect);
  };

  const onPictureError = (event: SyntheticEvent<HTMLImageElement>) => {
    console.error("ImageCropModal: Image load error", event);
    console.error("ImageCropModal: Failed to load image src:", source);
    setLoadedSource(null);
    setSelection(undefined);
    setCompletedSelection(undefined);
  };

  const applyCrop = () => {
    const image = imageRef.current;
    const canvas = canvasRef.current;
    if (!image || !canvas || !completedSelection || !isPictureLoaded) return;
    const dataUrl = encodeCropPreview(canvas);
    onCrop(
      dataUrl,
      cropRectFromSelection(completedSelection, layoutOf(image), rotate, scale),
    );
    onClose();
  };

  return (
    <Dialog open onOpenChange={(open) => !open && onClose()}>
      <DialogContent width={700} autoHeight draggable onClose={onClose}>
        <DialogHeader>
          <DialogTitle>Crop Image</DialogTitle>
        </DialogHeader>
        <DialogBody className="space-y-4 px-6">
          <CropPresetBar
            activeKey={choice.presetKey}
            isLandscape={isLandscape}
            onFree={() => setChoice(freeChoice())}
            onSquare={() => setChoice(squareChoice())}
            onSize={(row) => setChoice(sizeChoice(row, isLandscape))}
            onToggleOrientation={() =>
              setChoice((current) => toggleOrientation(current, frame))
            }
          />
          <div className="flex gap-4">
            <div className="flex min-h-[300px] max-w-[400px] flex-1 items-center justify-center">
              {source ? (
                <ReactCrop
                  crop={selection}
                  onChange={(pixels) => setSelection(pixels)}
                  onComplete={(pixels) => setCompletedSelection(pixels)}
                  aspect={aspect}
                  minWidth={MIN_SELECTION_PX}
                  minHeight={MIN_SELECTION_PX}
                >
                  <img
                    ref={imageRef}
                    src={source}
                    alt="Crop me"
                    onLoad={onPictureLoad}
                    onError={onPictureError}
                    className="max-h-[400px] max-w-[400px] object-contain"
                    style={{
                      transform: `scale(${scale}) rotate(${rotate}deg)`,
                    }}
                  />
                </ReactCrop>
              ) : (
                <NoPicture />
              )}
            </div>
            <div className="w-48 shrink-0">
              <div className="flex min-h-[200px] items-center justify-center rounded border border-apple-border">
                <canvas
                  ref={canvasRef}
                  className="max-h-[200px] max-w-full object-contain"
                />
              </div>
            </div>
          </div>
          <CropSliders
            scale={scale}
            rotate={rotate}
            onScale={setScale}
            onRotate={setRotate}
          />
        </DialogBody>
        <DialogFooter>
          <button
            type="button"
            onClick={onClose}
            className="rounded-lg bg-gray-100 px-4 py-2 font-medium text-gray-700 hover:bg-gray-200"
          >
            Cancel
          </button>
          <button
            type="button"
            onClick={applyCrop}
            disabled={!completedSelection}
            className="rounded-lg bg-apple-blue px-4 py-2 font-medium text-white hover:bg-blue-600 disabled:cursor-not-allowed disabled:opacity-50"
          >
            Apply
          </button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
