import { X } from "lucide-react";
import type { ReactNode } from "react";
import { cx } from "./classNames";

interface AlertDialogProps {
  title: string;
  icon: ReactNode;
  cancelText: string;
  confirmText: string;
  confirmClassName: string;
  onConfirm: () => void;
  onCancel: () => void;
  children: ReactNode;
}

const BUTTON = "rounded-lg px-4 py-2 font-medium";

// The frame of a question before an action that cannot be undone: a dimmed backdrop that
// cancels, a header with icon, title and close button, the text, and the two answers.
export function AlertDialog({
  title,
  icon,
  cancelText,
  confirmText,
  confirmClassName,
  onConfirm,
  onCancel,
  children,
}: AlertDialogProps) {
  return (
    <div className="fixed inset-0 z-50 flex items-center justify-center">
      <div
        data-testid="alert-backdrop"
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
            {icon}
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
        {children}
        <div className="flex justify-end gap-3 border-t p-2">
          <button
            type="button"
            onClick={onCancel}
            className={cx(
              BUTTON,
              "bg-gray-100 text-gray-700 hover:bg-gray-200",
            )}
          >
            {cancelText}
          </button>
          <button
            type="button"
            onClick={onConfirm}
            className={cx(BUTTON, confirmClassName)}
          >
            {confirmText}
          </button>
        </div>
      </div>
    </div>
  );
}
