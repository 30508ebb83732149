import { useEffect } from "react";
import { invoke } from "./bridge";

// The page draws its own title bar, so the main window goes without the system's frame.
export function useWindowDecorations(): void {
  useEffect(() => {
    invoke("get_platform_info")
      .then(() => invoke("set_window_decorations", { decorations: false }))
      .catch((error: unknown) =>
        console.warn("Failed to setup window decorations:", error),
      );
  }, []);
}
