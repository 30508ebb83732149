import { useEffect, useState } from "react";
import { currentWindow } from "./bridge";

const WARNING = "Failed to read window maximize state:";

// A bridge without the window services throws at the call; that counts as a failed call.
const ask = (): Promise<boolean> =>
  Promise.resolve().then(() => currentWindow.isMaximized());

// Follows the main window's maximized state through the shell; the state only changes when the
// window reports a new size, never on a button press. A failed question keeps the last state.
export function useMaximizedState(enabled: boolean): boolean {
  const [isMaximized, setIsMaximized] = useState(false);

  useEffect(() => {
    if (!enabled) return;
    let active = true;
    let unlisten: (() => void) | null = null;
    const apply = (value: boolean) => {
      if (active) setIsMaximized(value);
    };

    ask().then(apply, (error: unknown) => console.warn(WARNING, error));
    Promise.resolve()
      .then(() =>
        currentWindow.onResized(() => {
          ask().then(apply, () => {});
        }),
      )
      .then(
        (stop) => {
          // The page may have gone while the subscription was being made.
          if (active) unlisten = stop;
          else stop();
        },
        (error: unknown) => console.warn(WARNING, error),
      );

    return () => {
      active = false;
      unlisten?.();
    };
  }, [enabled]);

  return isMaximized;
}
