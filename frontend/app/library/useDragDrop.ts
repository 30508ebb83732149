import { useCallback, useRef, useState } from "react";
import { DRAG_DROP_EVENTS } from "../shell/bridge";
import { extractDroppedPaths } from "./photoPaths";
import { useShellEvents } from "./useShellEvents";

// Files dragged onto the window arrive as the shell's events. One drop is imported at a time:
// a drop that arrives meanwhile is ignored, not queued.
export function useDragDrop(onDrop: (paths: string[]) => Promise<void>) {
  const [isDragging, setIsDragging] = useState(false);
  const isProcessingDrop = useRef(false);

  const handleDrop = useCallback(
    async (payload: unknown) => {
      setIsDragging(false);
      if (isProcessingDrop.current) return;
      isProcessingDrop.current = true;
      try {
        await onDrop(extractDroppedPaths(payload));
      } finally {
        isProcessingDrop.current = false;
      }
    },
    [onDrop],
  );

  useShellEvents(
    {
      [DRAG_DROP_EVENTS.enter]: () => setIsDragging(true),
      [DRAG_DROP_EVENTS.leave]: () => setIsDragging(false),
      [DRAG_DROP_EVENTS.drop]: (payload) => void handleDrop(payload),
    },
    true,
  );

  return { isDragging };
}
