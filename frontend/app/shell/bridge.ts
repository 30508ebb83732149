// The page's side of the shell's command bridge: the command call, event subscription and the
// window services. The shell injects its bridge into every page before any script runs.

export type CommandArgs = Record<string, unknown>;

export interface ShellEvent<T> {
  event: string;
  payload: T;
}

type Unlisten = () => void;

// Arguments that stand as texts posted to the application beforehand, each by its name.
export type PostedArgs = Record<string, string>;

interface ShellBridge {
  invoke(
    command: string,
    args?: CommandArgs,
    postedArgs?: PostedArgs,
  ): Promise<unknown>;
  listen<T>(
    event: string,
    handler: (event: ShellEvent<T>) => void,
  ): Promise<Unlisten>;
  window: {
    isMaximized(): Promise<boolean>;
    toggleMaximize(): Promise<null>;
    startDragging(): Promise<null>;
    onResized(
      handler: (event: ShellEvent<{ width: number; height: number }>) => void,
    ): Promise<Unlisten>;
  };
}

declare global {
  interface Window {
    __velmora?: ShellBridge;
  }
}

const NO_BRIDGE = "The shell's command bridge is not available";

function bridge(): ShellBridge | undefined {
  return typeof window === "undefined" ? undefined : window.__velmora;
}

export function isShellAvailable(): boolean {
  return typeof bridge()?.invoke === "function";
}

// The shell's command call: resolves with the command's JSON reply, rejects with its error text.
export function invoke<T = unknown>(
  command: string,
  args?: CommandArgs,
  postedArgs?: PostedArgs,
): Promise<T> {
  const shell = bridge();
  if (!shell) return Promise.reject(new Error(NO_BRIDGE));
  const reply = postedArgs
    ? shell.invoke(command, args, postedArgs)
    : shell.invoke(command, args);
  return reply as Promise<T>;
}

// The guarded call: fails at once outside the shell, and logs a rejection before passing it on.
export async function safeInvoke<T = unknown>(
  command: string,
  args?: CommandArgs,
): Promise<T> {
  if (!isShellAvailable()) throw new Error(NO_BRIDGE);
  try {
    return await invoke<T>(command, args);
  } catch (rejection) {
    console.error(`Failed to invoke ${command}:`, rejection);
    throw rejection;
  }
}

export function listen<T>(
  event: string,
  handler: (event: ShellEvent<T>) => void,
): Promise<Unlisten> {
  const shell = bridge();
  if (!shell) return Promise.reject(new Error(NO_BRIDGE));
  return shell.listen(event, handler);
}

// The current window's services.
export const currentWindow = {
  isMaximized: () =>
    bridge()?.window.isMaximized() ?? Promise.reject(new Error(NO_BRIDGE)),
  toggleMaximize: () =>
    bridge()?.window.toggleMaximize() ?? Promise.reject(new Error(NO_BRIDGE)),
  startDragging: () =>
    bridge()?.window.startDragging() ?? Promise.reject(new Error(NO_BRIDGE)),
  onResized: (
    handler: (event: ShellEvent<{ width: number; height: number }>) => void,
  ) =>
    bridge()?.window.onResized(handler) ?? Promise.reject(new Error(NO_BRIDGE)),
};

// Files dragged onto a window reach its page only as these shell events; "drag-drop" carries the
// dropped files' paths, all of them carry the pointer's position in the page.
export const DRAG_DROP_EVENTS = {
  enter: "drag-enter",
  over: "drag-over",
  leave: "drag-leave",
  drop: "drag-drop",
} as const;

export interface DragDropPayload {
  paths?: string[];
  position?: { x: number; y: number };
}
