import { TriangleAlert, X } from "lucide-react";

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

const BUTTON = "rounded-lg px-4 py-2 font-medium";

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
    <div className="fixed inset-0 z-50 flex items-center justify-center">
      <div
        data-testid="confirm-backdrop"
        className="absolute inset-0 bg-black/50 backdrop-blur-sm"
        onClick={onCancel}
      />
      <div
        role="alertdialog"
        aria-label={title}
        className="relative mx-4 w-full max-w-md rounded-lg bg-white shadow-xl"
      >
        <div className="flex items-center justify-between border-b p-4">
          <div className="flex items-center gap-3">
            <TriangleAlert size={24} className="text-red-500" />
            <h3 className="text-lg font-semibold text-gray-900">{title}</h3>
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
        <div className="flex min-h-[120px] items-center p-6">
          <p className="leading-relaxed text-gray-700">{message}</p>
        </div>
        <div className="flex justify-end gap-3 border-t p-2">
          <button
            type="button"
            onClick={onCancel}
            className={`${BUTTON} bg-gray-100 text-gray-700 hover:bg-gray-200`}
          >
            {cancelText}
          </button>
          <button
            type="button"
            onClick={onConfirm}
            className={`${BUTTON} bg-red-500 text-white hover:bg-red-600`}
          >
            {confirmText}
          </button>
        </div>
      </div>
    </div>
  );
}
