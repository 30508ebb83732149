import { useCallback, useMemo, useState, type ReactNode } from "react";
import { ToastContainer } from "./ToastContainer";
import {
  ToastContext,
  type Toast,
  type ToastContextValue,
  type ToastType,
} from "./toastContext";

function newToastId(): string {
  return Math.random().toString(36).slice(2, 11);
}

export function ToastProvider({ children }: { children?: ReactNode }) {
  const [toasts, setToasts] = useState<Toast[]>([]);

  const showToast = useCallback(
    (type: ToastType, title: string, message?: string) =>
      setToasts((list) => [
        ...list,
        { id: newToastId(), type, title, message },
      ]),
    [],
  );
  const removeToast = useCallback(
    (id: string) =>
      setToasts((list) => list.filter((toast) => toast.id !== id)),
    [],
  );

  const value = useMemo<ToastContextValue>(
    () => ({
      toasts,
      showToast,
      removeToast,
      showSuccess: (title, message) => showToast("success", title, message),
      showError: (title, message) => showToast("error", title, message),
      showWarning: (title, message) => showToast("warning", title, message),
      showInfo: (title, message) => showToast("info", title, message),
    }),
    [toasts, showToast, removeToast],
  );

  return (
    <ToastContext.Provider value={value}>
      {children}
      <ToastContainer toasts={toasts} onRemove={removeToast} />
    </ToastContext.Provider>
  );
}
