import { vi } from "vitest";

type Handler = (event: { event: string; payload: unknown }) => void;

// A stand-in for the bridge the shell injects into the page, with hooks to answer its calls.
export function installFakeShell() {
  const resizeHandlers = new Set<Handler>();
  const fake = {
    invoke: vi.fn((_command: string, _args?: unknown): Promise<unknown> =>
      Promise.resolve(null),
    ),
    listen: vi.fn(() => Promise.resolve(() => {})),
    window: {
      isMaximized: vi.fn((): Promise<boolean> => Promise.resolve(false)),
      toggleMaximize: vi.fn(() => Promise.resolve(null)),
      startDragging: vi.fn(() => Promise.resolve(null)),
      onResized: vi.fn((handler: Handler): Promise<() => void> => {
        resizeHandlers.add(handler);
        return Promise.resolve(() => resizeHandlers.delete(handler));
      }),
    },
  };
  Object.defineProperty(window, "__velmora", {
    value: fake,
    configurable: true,
  });
  return {
    fake,
    resizeHandlers,
    resize() {
      for (const handler of [...resizeHandlers]) {
        handler({
          event: "shell:resized",
          payload: { width: 1920, height: 1080 },
        });
      }
    },
    uninstall() {
      delete (window as { __velmora?: unknown }).__velmora;
    },
  };
}
