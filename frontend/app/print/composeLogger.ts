// Module loggers: warnings and errors go to the console with the module's tag in square
// brackets first; the other levels are kept quiet.
export interface Logger {
  warn: (...args: unknown[]) => void;
  error: (...args: unknown[]) => void;
  debug: (...args: unknown[]) => void;
  info: (...args: unknown[]) => void;
  time: (label?: string) => void;
  timeEnd: (label?: string) => void;
  debugIf: (condition: boolean, ...args: unknown[]) => void;
  group: (...args: unknown[]) => void;
  groupEnd: () => void;
}

const quiet = () => undefined;

export function createLogger(tag: string): Logger {
  const prefix = `[${tag}]`;
  return {
    warn: (...args) => console.warn(prefix, ...args),
    error: (...args) => console.error(prefix, ...args),
    debug: quiet,
    info: quiet,
    time: quiet,
    timeEnd: quiet,
    debugIf: quiet,
    group: quiet,
    groupEnd: quiet,
  };
}

// The print composition's logger.
export const replayLog = createLogger("ReplayOps");
