// Applies the print settings' adjustments to the screen image once they have stopped changing
// for a moment, so that values arriving together cause one pass.
import { useEffect, useRef } from "react";
import type { PhotoAdjustments } from "../library/libraryPhoto";

export const ADJUSTMENT_DELAY_MS = 100;

export function useDelayedAdjustments(
  isActive: boolean,
  adjustments: PhotoAdjustments,
  applyAdjustments: (adjustments: PhotoAdjustments) => void,
  restartKey: unknown[],
) {
  const apply = useRef(applyAdjustments);
  apply.current = applyAdjustments;
  const { brightness, contrast, saturation } = adjustments;

  useEffect(() => {
    if (!isActive) return;
    const timer = setTimeout(() => {
      try {
        apply.current({ brightness, contrast, saturation });
      } catch (error) {
        console.error("CanvasArea: Failed to apply adjustments:", error);
      }
    }, ADJUSTMENT_DELAY_MS);
    return () => clearTimeout(timer);
  }, [isActive, brightness, contrast, saturation, ...restartKey]);
}
