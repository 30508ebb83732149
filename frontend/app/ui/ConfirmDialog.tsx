import { TriangleAlert } from "lucide-react";
import { AlertDialog } from "./AlertDialog";

interface ConfirmDialogProps {
  isOpen: boolean;
  title: string;
  message: string;
  confirmText: string;
  cancelText: string;
  onConfirm: () => void;
  onCancel: () => void;
  type?: "danger";
}

// Asks before a destructive action; the caller closes it by clearing isOpen.
export function ConfirmDialog({
  isOpen,
  title,
  message,
  confirmText,
  cancelText,
  onConfirm,
  onCancel,
}: ConfirmDialogProps) {
  if (!isOpen) return null;
  return (
    <AlertDialog
      title={title}
      icon={<TriangleAlert size={24} className="text-red-500" />}
      cancelText={cancelText}
      confirmText={confirmText}
      confirmClassName="bg-red-500 text-white hover:bg-red-600"
      onConfirm={onConfirm}
      onCancel={onCancel}
    >
      <div className="flex min-h-[120px] items-center p-6">
        <p className="leading-relaxed text-gray-700">{message}</p>
      </div>
    </AlertDialog>
  );
}
