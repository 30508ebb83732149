import { CircleAlert, CircleCheckBig, CircleX, X } from "lucide-react";
import {
  useCallback,
  useEffect,
  useRef,
  useState,
  type ReactElement,
} from "react";
import { cx } from "./classNames";
import type { Toast, ToastType } from "./toastContext";
import { toastDisplayMs } from "./toastLifetime";

export const TOAST_ENTER_DELAY_MS = 10;
export const TOAST_LEAVE_MS = 300;

const LOOK: Record<ToastType, { box: string; icon: ReactElement }> = {
  success: {
    box: "border-green-200 bg-green-50",
    icon: <CircleCheckBig size={20} className="text-green-500" />,
  },
  error: {
    box: "border-red-200 bg-red-50",
    icon: <CircleX size={20} className="text-red-500" />,
  },
  warning: {
    box: "border-yellow-200 bg-yellow-50",
    icon: <CircleAlert size={20} className="text-yellow-500" />,
  },
  info: {
    box: "border-blue-200 bg-blue-50",
    icon: <CircleAlert size={20} className="text-blue-500" />,
  },
};

type Phase = "entering" | "shown" | "leaving";

interface ToastItemProps {
  toast: Toast;
  onRemove: (id: string) => void;
}

// One notification: slides in, stays for the time its kind and text need, slides out and
// leaves the list.
export function ToastItem({ toast, onRemove }: ToastItemProps) {
  const [phase, setPhase] = useState<Phase>("entering");
  const removal = useRef<ReturnType<typeof setTimeout> | null>(null);
  const displayMs = toastDisplayMs(toast);

  const close = useCallback(() => {
    if (removal.current) return;
    setPhase("leaving");
    removal.current = setTimeout(() => onRemove(toast.id), TOAST_LEAVE_MS);
  }, [onRemove, toast.id]);

  useEffect(() => {
    const enter = setTimeout(() => setPhase("shown"), TOAST_ENTER_DELAY_MS);
    const leave = setTimeout(close, displayMs);
    return () => {
      clearTimeout(enter);
      clearTimeout(leave);
      if (removal.current) clearTimeout(removal.current);
    };
  }, [close, displayMs]);

  const look = LOOK[toast.type];
  return (
    <div
      role="status"
      data-phase={phase}
      className={cx(
        "mb-3 w-full max-w-sm rounded-lg border p-4 shadow-lg transition-all duration-300 ease-in-out",
        look.box,
        phase === "shown"
          ? "translate-y-0 opacity-100"
          : "-translate-y-full opacity-0",
      )}
    >
      <div className="flex items-start gap-3">
        <span className="shrink-0">{look.icon}</span>
        <div className="min-w-0 flex-1">
          <p className="text-sm font-medium text-gray-900">{toast.title}</p>
          {toast.message && (
            <p className="mt-1 whitespace-pre-line break-words text-sm text-gray-600">
              {toast.message}
            </p>
          )}
        </div>
        <button
          type="button"
          aria-label="Close"
          onClick={close}
          className="shrink-0 text-gray-400 hover:text-gray-600"
        >
          <X size={16} />
        </button>
      </div>
    </div>
  );
}
