// A reset request from the home page: the stage is cleared and hidden, and a moment later the
// photo is placed again and the request reported complete.
import { useEffect, useRef } from "react";

export const CANVAS_RESET_DELAY_MS = 200;

export interface CanvasResetSteps {
  hasPhoto: boolean;
  begin: () => void;
  finish: () => void;
  complete: () => void;
}

// Any change of what the stage shows while the request stands starts it again.
export function useCanvasReset(
  shouldResetCanvas: boolean,
  steps: CanvasResetSteps,
  restartKey: unknown[],
) {
  const latest = useRef(steps);
  latest.current = steps;

  const { hasPhoto } = steps;
  useEffect(() => {
    if (shouldResetCanvas && !hasPhoto) latest.current.complete();
  }, [shouldResetCanvas, hasPhoto]);

  useEffect(() => {
    if (!shouldResetCanvas || !hasPhoto) return;
    latest.current.begin();
    const timer = setTimeout(() => {
      latest.current.finish();
      latest.current.complete();
    }, CANVAS_RESET_DELAY_MS);
    return () => clearTimeout(timer);
  }, [shouldResetCanvas, hasPhoto, ...restartKey]);
}
