import { useEffect, type ReactNode } from "react";
import { cx } from "./classNames";

interface DialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  children?: ReactNode;
}

export function Dialog({ open, onOpenChange, children }: DialogProps) {
  useEffect(() => {
    if (!open) return;
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === "Escape") onOpenChange(false);
    };
    document.addEventListener("keydown", onKeyDown);
    return () => document.removeEventListener("keydown", onKeyDown);
  }, [open, onOpenChange]);

  if (!open) return null;
  return (
    <>
      <DialogOverlay onClick={() => onOpenChange(false)} />
      {children}
    </>
  );
}

interface PartProps {
  className?: string;
  children?: ReactNode;
}

export function DialogOverlay({
  className,
  onClick,
}: {
  className?: string;
  onClick?: () => void;
}) {
  return (
    <div
      className={cx("fixed inset-0 z-40 bg-black/50", className)}
      onClick={onClick}
    />
  );
}

export function DialogHeader({ className, children }: PartProps) {
  return (
    <div
      data-dialog-header=""
      className={cx(
        "relative z-[15] flex cursor-grab select-none flex-col space-y-1.5 px-6 pb-4 pt-6 text-center sm:text-left",
        className,
      )}
    >
      {children}
    </div>
  );
}

export function DialogTitle({ className, children }: PartProps) {
  return (
    <h3
      className={cx(
        "text-lg font-semibold leading-none tracking-tight",
        className,
      )}
    >
      {children}
    </h3>
  );
}

export function DialogDescription({ className, children }: PartProps) {
  return <p className={cx("text-sm text-gray-500", className)}>{children}</p>;
}

export function DialogBody({ className, children }: PartProps) {
  return (
    <div
      className={cx(
        "custom-scrollbar min-h-0 flex-1 overflow-y-auto",
        className,
      )}
    >
      {children}
    </div>
  );
}

export function DialogFooter({ className, children }: PartProps) {
  return (
    <div
      className={cx("flex items-center justify-end gap-3 px-6 py-4", className)}
    >
      {children}
    </div>
  );
}
