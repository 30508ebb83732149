import { ToastItem } from "./ToastItem";
import type { Toast } from "./toastContext";

interface ToastContainerProps {
  toasts: Toast[];
  onRemove: (id: string) => void;
}

// The notification stack, newest at the bottom.
export function ToastContainer({ toasts, onRemove }: ToastContainerProps) {
  if (toasts.length === 0) return null;
  return (
    <div className="fixed left-1/2 top-4 z-50 flex w-full max-w-sm -translate-x-1/2 flex-col">
      {toasts.map((toast) => (
        <ToastItem key={toast.id} toast={toast} onRemove={onRemove} />
      ))}
    </div>
  );
}
