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
  photoId: string | null;
}

// The canvas's last report, which the Print panel, the print preview and the print read. Its
// offsets are where the user dragged the photo it was reported for, so another photo is centred
// until its own canvas reports.
export function useHeldViewport(
  photoId: string | null,
  setPrintSettings: Dispatch<SetStateAction<PrintSettings>>,
) {
  const [held, setHeld] = useState<HeldReport | null>(null);
  const currentPhoto = useRef(photoId);
  currentPhoto.current = photoId;

  const onViewportComputed = useCallback(
    (viewport: PrintViewport) => {
      const reportedFor = currentPhoto.current;
      setHeld((last) =>
        !last ||
        last.photoId !== reportedFor ||
        isNewViewport(last.viewport, viewport)
          ? { viewport, photoId: reportedFor }
          : last,
      );
      setPrintSettings((current) =>
        photoSizeFollowingViewport(current, viewport),
      );
    },
    [setPrintSettings],
  );

  const savedViewport = useMemo(() => {
    if (!held) return null;
    return held.photoId === photoId
      ? held.viewport
      : withoutOffsets(held.viewport);
  }, [held, photoId]);

  return { savedViewport, onViewportComputed };
}
