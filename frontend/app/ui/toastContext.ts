import { createContext, useContext } from "react";

export type ToastType = "success" | "error" | "warning" | "info";

export interface Toast {
  id: string;
  type: ToastType;
  title: string;
  message?: string;
}

type Show = (title: string, message?: string) => void;

export interface ToastApi {
  showToast: (type: ToastType, title: string, message?: string) => void;
  removeToast: (id: string) => void;
  showSuccess: Show;
  showError: Show;
  showWarning: Show;
  showInfo: Show;
}

export interface ToastContextValue extends ToastApi {
  toasts: Toast[];
}

export const ToastContext = createContext<ToastContextValue | null>(null);

export function useToast(): ToastApi {
  const context = useContext(ToastContext);
  if (!context) throw new Error("useToast must be used within a ToastProvider");
  return context;
}
