import { RotateCcw } from "lucide-react";
import { AlertDialog } from "../ui/AlertDialog";

interface ResetPhotoDialogProps {
  isOpen: boolean;
  onConfirm: () => void;
  onCancel: () => void;
}

// Asks before the photo loses its crop, adjustments and enhancement.
export function ResetPhotoDialog({
  isOpen,
  onConfirm,
  onCancel,
}: ResetPhotoDialogProps) {
  if (!isOpen) return null;
  return (
    <AlertDialog
      title="Reset Photo"
      icon={<RotateCcw size={24} className="text-orange-500" />}
      cancelText="Cancel"
      confirmText="Reset Photo"
      confirmClassName="bg-orange-500 text-white hover:bg-orange-600"
      onConfirm={onConfirm}
      onCancel={onCancel}
    >
      <div className="space-y-3 p-6 leading-relaxed text-gray-700">
        <p>
          This will reset the photo to its original state and clear all
          adjustments, enhancements, and crop settings.
        </p>
        <p>
          The photo will be reloaded from the original file. This action cannot
          be undone.
        </p>
      </div>
    </AlertDialog>
  );
}
