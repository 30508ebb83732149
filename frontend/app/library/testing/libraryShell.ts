import { vi } from "vitest";
import { installFakeShell } from "../../shell/testing/fakeShell";
import type { Photo } from "../photoRecord";

type Handler = (event: { event: string; payload: unknown }) => void;
type Command = (args: Record<string, unknown>) => unknown;

// The fake shell with named command answers and events that tests can send to the page.
export function installLibraryShell(commands: Record<string, Command> = {}) {
  const shell = installFakeShell();
  const handlers = new Map<string, Set<Handler>>();
  const table: Record<string, Command> = { ...commands };
  shell.fake.invoke.mockImplementation(async (command, args) => {
    const answer = table[command];
    if (!answer) throw `unknown command ${command}`;
    return answer((args ?? {}) as Record<string, unknown>);
  });
  shell.fake.listen.mockImplementation(((event: string, handler: Handler) => {
    if (!handlers.has(event)) handlers.set(event, new Set());
    handlers.get(event)!.add(handler);
    return Promise.resolve(() => handlers.get(event)!.delete(handler));
  }) as never);
  return {
    ...shell,
    answer(more: Record<string, Command>) {
      Object.assign(table, more);
    },
    calls(command: string) {
      return shell.fake.invoke.mock.calls
        .filter(([name]) => name === command)
        .map(([, args]) => args as Record<string, unknown>);
    },
    isListening(event: string) {
      return (handlers.get(event)?.size ?? 0) > 0;
    },
    emit(event: string, payload: unknown) {
      for (const handler of [...(handlers.get(event) ?? [])]) {
        handler({ event, payload });
      }
    },
  };
}

export type LibraryShell = ReturnType<typeof installLibraryShell>;

export function backendPhoto(id: string, name = `${id}.jpg`): Photo {
  return {
    id,
    original_name: name,
    file_path: `/data/photos/${id}.jpg`,
    thumbnail_path: `/data/photos/${id}_thumb.jpg`,
    file_size: 1234,
    upload_time: "2026-01-02T03:04:05Z",
    last_selected_time: null,
    print_count: 2,
    last_print_time: null,
    print_score: null,
    width: 3000,
    height: 2000,
    format: "jpg",
  };
}

export function photoList(photos: Photo[]) {
  return { photos, total_count: photos.length, total_size: 0 };
}

export function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

export function silenceConsole() {
  return {
    error: vi.spyOn(console, "error").mockImplementation(() => {}),
    warn: vi.spyOn(console, "warn").mockImplementation(() => {}),
  };
}

// The shell's refusal of a library command before the library's start-up has succeeded.
export const unregistered = (command: string) =>
  `invalid argument \`state\` of command \`${command}\`: state PhotoDbState is not registered`;

// The answer of get_file_metadata for a file of `size` bytes, or for a missing file.
export function fileMetadata(size: number | null) {
  return {
    modified_time_ms: 0,
    size_bytes: size ?? 0,
    exists: size !== null,
  };
}
