import { useEffect, useRef } from "react";
import { listen } from "../shell/bridge";

export type EventHandlers = Record<string, (payload: unknown) => void>;

// Subscribes to the shell's events while `enabled`; the handlers are always the latest ones
// given, without subscribing again.
export function useShellEvents(
  handlers: EventHandlers,
  enabled: boolean,
): void {
  const latest = useRef(handlers);
  useEffect(() => {
    latest.current = handlers;
  });
  const names = Object.keys(handlers).join("\n");

  useEffect(() => {
    if (!enabled) return;
    let isActive = true;
    const unlistens: (() => void)[] = [];
    for (const name of names.split("\n")) {
      listen<unknown>(name, (event) => {
        if (isActive) latest.current[name]?.(event.payload);
      }).then(
        (unlisten) => (isActive ? unlistens.push(unlisten) : unlisten()),
        (error) =>
          console.warn(
            "PhotoLibraryPanel: Failed to listen for " + name + ":",
            error,
          ),
      );
    }
    return () => {
      isActive = false;
      unlistens.forEach((unlisten) => unlisten());
    };
  }, [names, enabled]);
}
