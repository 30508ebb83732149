import {
  useCallback,
  useMemo,
  useRef,
  useState,
  type Dispatch,
  type SetStateAction,
} from "react";
import type { PrintViewport } from "../editor/printViewport";
import type { PrintSettings } from "../print/printSettings";
import {
  isNewViewport,
  photoSizeFollowingViewport,
  withoutOffsets,
} from "./printLayoutRules";

interface HeldReport {
  viewport: PrintViewport;
  layout: string;
}

// The canvas's last report, which the Print panel, the print preview and the print read. It
// belongs to the photo and the frame's layout (frame, mat and turn, named by `layout`) it was
// reported under: its offsets are where the user dragged that photo, so another photo is
// centred until its own canvas reports, and its window sizes the print only while that layout
// is the one shown.
export function useHeldViewport(
  layout: string,
  setPrintSettings: Dispatch<SetStateAction<PrintSettings>>,
) {
  const [held, setHeld] = useState<HeldReport | null>(null);
  const currentLayout = useRef(layout);
  currentLayout.current = layout;

  const onViewportComputed = useCallback(
    (viewport: PrintViewport) => {
      const reportedFor = currentLayout.current;
      setHeld((last) =>
        !last ||
        last.layout !== reportedFor ||
        isNewViewport(last.viewport, viewport)
          ? { viewport, layout: reportedFor }
          : last,
      );
      setPrintSettings((current) =>
        photoSizeFollowingViewport(current, viewport),
      );
    },
    [setPrintSettings],
  );

  const isCurrent = held?.layout === layout;
  const savedViewport = useMemo(() => {
    if (!held) return null;
    return isCurrent ? held.viewport : withoutOffsets(held.viewport);
  }, [held, isCurrent]);
  const layoutViewport = isCurrent ? savedViewport : null;

  return { savedViewport, layoutViewport, onViewportComputed };
}
