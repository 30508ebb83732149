import { Transition } from "@headlessui/react";
import { X } from "lucide-react";
import { useEffect, useRef, type CSSProperties, type ReactNode } from "react";
import { cx } from "./classNames";
import { useDialogDrag } from "./useDialogDrag";

interface DialogContentProps {
  width?: number | string;
  autoHeight?: boolean;
  draggable?: boolean;
  onClose?: () => void;
  show?: boolean;
  className?: string;
  children?: ReactNode;
}

function panelStyle(
  width: number | string | undefined,
  drag: ReturnType<typeof useDialogDrag>,
): CSSProperties {
  const style: CSSProperties = {
    width: typeof width === "number" ? `${width}px` : width,
  };
  if (!drag.position) return style;
  return {
    ...style,
    position: "absolute",
    left: `${drag.position.x}px`,
    top: `${drag.position.y}px`,
    transform: "none",
    transition: drag.isSettling ? "all 0.2s ease-out" : "none",
  };
}

export function DialogContent({
  width,
  autoHeight,
  draggable = true,
  onClose,
  show = true,
  className,
  children,
}: DialogContentProps) {
  const panelRef = useRef<HTMLDivElement>(null);
  const closeRef = useRef<HTMLButtonElement>(null);
  const drag = useDialogDrag(panelRef, closeRef, draggable);
  const { reset } = drag;

  // Every showing starts centred.
  useEffect(() => {
    if (!show) reset();
  }, [show, reset]);

  return (
    <Transition show={show} appear={false} unmount>
      <div
        className={cx(
          "fixed inset-0 z-50 flex items-center justify-center",
          className,
        )}
      >
        <div
          ref={panelRef}
          role="dialog"
          aria-modal="true"
          className={cx(
            "relative rounded-lg bg-white shadow-xl",
            autoHeight && "flex max-h-[calc(100vh-40px)] flex-col",
            className,
          )}
          style={panelStyle(width, drag)}
          onMouseDown={drag.onMouseDown}
        >
          {draggable && (
            <div
              data-dialog-drag-strip=""
              className={cx(
                "absolute inset-x-0 top-0 z-[5] h-16",
                drag.isDragging ? "cursor-grabbing" : "cursor-grab",
              )}
            />
          )}
          {onClose && (
            <button
              ref={closeRef}
              type="button"
              aria-label="Close"
              onClick={onClose}
              className="absolute right-4 top-4 z-20 rounded-full p-2 text-gray-500 hover:bg-gray-100"
            >
              <X size={24} strokeWidth={2} />
            </button>
          )}
          {children}
        </div>
      </div>
    </Transition>
  );
}
