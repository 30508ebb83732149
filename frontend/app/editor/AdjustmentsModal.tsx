import { Check, RotateCcw } from "lucide-react";
import { useState } from "react";
import type {
  FrameSizeOption,
  MatBoardOption,
} from "../catalog/catalogOptions";
import type { LibraryPhoto, PhotoAdjustments } from "../library/libraryPhoto";
import type { PrintSettings } from "../print/printSettings";
import { cx } from "../ui/classNames";
import {
  Dialog,
  DialogBody,
  DialogFooter,
  DialogHeader,
  DialogTitle,
} from "../ui/Dialog";
import { DialogContent } from "../ui/DialogContent";
import { AdjustmentSliders } from "./AdjustmentSliders";
import { useAdjustmentsPreview } from "./useAdjustmentsPreview";

export interface AdjustmentsModalProps {
  photo: LibraryPhoto | null;
  isOpen: boolean;
  onClose: () => void;
  onApply: (adjustments: PhotoAdjustments) => void;
  printSettings: PrintSettings;
  selectedFrameSize: FrameSizeOption | null;
  selectedMatBoard: MatBoardOption | null;
  selectedMatWidth: number | null;
  adjustmentBaseUrl?: () => string | null;
}

const NEUTRAL: PhotoAdjustments = { brightness: 0, contrast: 0, saturation: 0 };

const startingValues = (photo: LibraryPhoto | null): PhotoAdjustments => {
  const { brightness, contrast, saturation } =
    photo?.operationState.adjustments ?? NEUTRAL;
  return { brightness, contrast, saturation };
};

const FOOTER_BUTTON =
  "flex items-center gap-2 rounded-lg px-4 py-2 font-medium";

// Stays mounted with the canvas, so only an opening resets the values; nothing reaches the
// photo until Apply.
export function AdjustmentsModal(props: AdjustmentsModalProps) {
  const { photo, isOpen, onClose, onApply } = props;
  const [values, setValues] = useState<PhotoAdjustments>(NEUTRAL);
  const { previewUrl, isLoading, showUnadjusted } = useAdjustmentsPreview(
    props,
    values,
  );

  // Each opening starts from the photo's stored values, before anything is shown.
  const [wasOpen, setWasOpen] = useState(false);
  if (isOpen !== wasOpen) {
    setWasOpen(isOpen);
    if (isOpen) setValues(startingValues(photo));
  }

  if (!isOpen || !photo) return null;

  const reset = () => {
    if (isLoading) return;
    setValues(NEUTRAL);
    showUnadjusted();
  };
  const apply = () => {
    onApply({ ...values });
    onClose();
  };

  return (
    <Dialog open onOpenChange={(open) => !open && onClose()}>
      <DialogContent width={800} autoHeight draggable onClose={onClose}>
        <DialogHeader>
          <DialogTitle>Image Adjustments</DialogTitle>
        </DialogHeader>
        <DialogBody className="grid grid-cols-2 gap-6 px-6">
          <div className="space-y-3">
            <h4 className="font-medium text-gray-900">Preview</h4>
            <div className="flex h-[320px] items-center justify-center rounded-lg bg-gray-100">
              {previewUrl ? (
                <img
                  src={previewUrl}
                  alt="Preview"
                  className="max-h-[300px] max-w-[300px] object-contain"
                />
              ) : (
                <p className="text-sm text-gray-500">No preview available</p>
              )}
            </div>
          </div>
          <div className="space-y-3">
            <h4 className="font-medium text-gray-900">Adjustments</h4>
            <AdjustmentSliders values={values} onChange={setValues} />
          </div>
        </DialogBody>
        <DialogFooter>
          <button
            type="button"
            onClick={reset}
            className={cx(
              FOOTER_BUTTON,
              "bg-gray-100 text-gray-700 hover:bg-gray-200",
            )}
          >
            <RotateCcw size={16} />
            Reset
          </button>
          <button
            type="button"
            onClick={apply}
            className={cx(
              FOOTER_BUTTON,
              "bg-apple-blue text-white hover:bg-blue-600",
            )}
          >
            <Check size={16} />
            Apply
          </button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
