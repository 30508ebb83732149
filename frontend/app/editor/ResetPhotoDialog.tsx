import { RotateCcw, X } from "lucide-react";
import { cx } from "../ui/classNames";

interface ResetPhotoDialogProps {
  isOpen: boolean;
  onConfirm: () => void;
  onCancel: () => void;
}

const BUTTON = "rounded-lg px-4 py-2 font-medium";

// Asks before the photo loses its crop, adjustments and enhancement.
export function ResetPhotoDialog({
  isOpen,
  onConfirm,
  onCancel,
}: ResetPhotoDialogProps) {
  if (!isOpen) return null;
  return (
    <div className="fixed inset-0 z-50 flex items-center justify-center">
      <div
        data-testid="reset-backdrop"
        className="absolute inset-0 bg-black/50 backdrop-blur-sm"
        onClick={onCancel}
      />
      <div
        role="alertdialog"
        aria-label="Reset Photo"
        className="relative mx-4 w-full max-w-md rounded-lg bg-white shadow-xl"
      >
        <div className="flex items-center justify-between border-b p-4">
          <div className="flex items-center gap-3">
            <RotateCcw size={24} className="text-orange-500" />
            <h3 className="text-lg font-semibold text-gray-900">Reset Photo</h3>
          </div>
          <button
            type="button"
            aria-label="Close"
            onClick={onCancel}
            className="rounded-full p-1 text-gray-500 hover:bg-gray-100"
          >
            <X size={20} />
          </button>
        </div>
        <div className="space-y-3 p-6 leading-relaxed text-gray-700">
          <p>
            This will reset the photo to its original state and clear all
            adjustments, enhancements, and crop settings.
          </p>
          <p>
            The photo will be reloaded from the original file. This action
            cannot be undone.
          </p>
        </div>
        <div className="flex justify-end gap-3 border-t p-2">
          <button
            type="button"
            onClick={onCancel}
            className={cx(
              BUTTON,
              "bg-gray-100 text-gray-700 hover:bg-gray-200",
            )}
          >
            Cancel
          </button>
          <button
            type="button"
            onClick={onConfirm}
            className={cx(
              BUTTON,
              "bg-orange-500 text-white hover:bg-orange-600",
            )}
          >
            Reset Photo
          </button>
        </div>
      </div>
    </div>
  );
}
