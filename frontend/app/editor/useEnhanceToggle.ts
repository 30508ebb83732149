// The Auto Enhance button: enhance while the stage keeps showing the photo (the button shows
// that it is busy), or restore the unenhanced picture when it is showing the enhanced one.
import { useEffect, useRef, useState } from "react";

export const ENHANCE_LINGER_MS = 800;

export interface EnhanceToggleInputs {
  isAutoEnhanced: boolean;
  isImageLibraryReady: boolean;
  autoEnhance: () => Promise<void>;
  restoreAutoEnhance: () => void;
  showError: (title: string, message?: string) => void;
}

export function useEnhanceToggle(inputs: EnhanceToggleInputs) {
  const [isEnhancing, setIsEnhancing] = useState(false);
  const latest = useRef(inputs);
  latest.current = inputs;
  const linger = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  useEffect(() => () => clearTimeout(linger.current), []);

  const toggleAutoEnhance = async () => {
    const current = latest.current;
    if (current.isAutoEnhanced) {
      current.restoreAutoEnhance();
      return;
    }
    if (!current.isImageLibraryReady) {
      current.showError(
        "Image Library Not Ready",
        "Please wait for the image processing library to initialize.",
      );
      return;
    }
    setIsEnhancing(true);
    try {
      await current.autoEnhance();
    } finally {
      linger.current = setTimeout(
        () => setIsEnhancing(false),
        ENHANCE_LINGER_MS,
      );
    }
  };

  return { isEnhancing, toggleAutoEnhance };
}
