import { ImageIcon } from "lucide-react";
import { cx } from "../ui/classNames";

interface CanvasOverlayProps {
  isOpaque: boolean;
}

// Covers the stage while the picture is not ready, so that it cannot be dragged meanwhile.
export function CanvasOverlay({ isOpaque }: CanvasOverlayProps) {
  return (
    <div
      data-testid="canvas-overlay"
      className={cx(
        "absolute inset-0 flex items-center justify-center bg-white/95 transition-opacity duration-500",
        isOpaque ? "opacity-100" : "opacity-0",
      )}
    >
      <div className="flex items-center gap-3 text-apple-secondary">
        <div className="h-6 w-6 animate-spin rounded-full border-2 border-apple-border border-t-apple-blue" />
        <span className="text-sm font-medium">Loading image...</span>
      </div>
    </div>
  );
}

// Says over the stage why what it shows cannot be printed.
export function CanvasNotice({ text }: { text: string }) {
  return (
    <div className="pointer-events-none absolute inset-0 flex items-center justify-center p-6">
      <p
        role="alert"
        className="rounded-lg bg-white/95 px-4 py-3 text-center text-sm font-medium text-red-600 shadow-md"
      >
        {text}
      </p>
    </div>
  );
}

export function EmptyCanvas() {
  return (
    <div className="flex h-full flex-col items-center justify-center text-center">
      <ImageIcon size={64} className="mb-4 text-apple-secondary opacity-40" />
      <p className="text-lg font-medium text-apple-text">No photo selected</p>
      <p className="mt-1 text-sm text-apple-secondary">
        Choose a photo from the library to see the preview
      </p>
    </div>
  );
}
