import { useCallback, useState } from "react";

// The stage's fade and the loading overlay: always hidden and shown together.
export function useVeil(initial: boolean) {
  const [isHidden, setIsHidden] = useState(initial);
  const [showLoadingOverlay, setShowLoadingOverlay] = useState(initial);
  const setVeiled = useCallback((isVeiled: boolean) => {
    setIsHidden(isVeiled);
    setShowLoadingOverlay(isVeiled);
  }, []);
  return { isHidden, showLoadingOverlay, setVeiled };
}
