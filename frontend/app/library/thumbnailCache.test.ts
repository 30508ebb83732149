import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  installLibraryShell,
  silenceConsole,
  type LibraryShell,
} from "./testing/libraryShell";
import { THUMBNAIL_CACHE_CONFIG, ThumbnailCache } from "./thumbnailCache";

const PATH = "/data/photos/p1_thumb.jpg";
const DAY = THUMBNAIL_CACHE_CONFIG.maxAge;

let shell: LibraryShell;
let logs: ReturnType<typeof silenceConsole>;
let cache: ThumbnailCache;
let answer: string;
beforeEach(() => {
  vi.useFakeTimers();
  answer = "/9j/4AAQ==";
  shell = installLibraryShell({ read_file_as_base64: () => answer });
  logs = silenceConsole();
  cache = new ThumbnailCache();
});
afterEach(() => {
  clearInterval(cache.cleanupTimer);
  vi.useRealTimers();
  shell.uninstall();
  vi.restoreAllMocks();
});

const reads = () => shell.calls("read_file_as_base64").length;

describe("ThumbnailCache", () => {
  it("answers the file as a JPEG data URL, read through the shell once", async () => {
    expect(await cache.getThumbnailFromFile(PATH)).toBe(
      "data:image/jpeg;base64,/9j/4AAQ==",
    );
    expect(await cache.getThumbnailFromFile(PATH)).toBe(
      "data:image/jpeg;base64,/9j/4AAQ==",
    );
    expect(shell.calls("read_file_as_base64")).toEqual([{ filePath: PATH }]);
    expect(cache.fileCache.get(PATH)).toMatchObject({
      filePath: PATH,
      fileSize: 10,
    });
  });

  it.each([
    ["just under a day", DAY - 1, 1],
    ["exactly a day", DAY, 2],
    ["more than a day", DAY + 60_000, 2],
  ])(
    "asked again after %s reads the file %i time(s)",
    async (_, later, expected) => {
      await cache.getThumbnailFromFile(PATH);
      vi.setSystemTime(Date.now() + later);
      await cache.getThumbnailFromFile(PATH);
      expect(reads()).toBe(expected);
    },
  );

  it("reads the file again after its entry was cleared, and ignores an empty path", async () => {
    await cache.getThumbnailFromFile(PATH);
    cache.clearFileCache("");
    cache.clearFileCache(undefined);
    await cache.getThumbnailFromFile(PATH);
    expect(reads()).toBe(1);
    cache.clearFileCache(PATH);
    await cache.getThumbnailFromFile(PATH);
    expect(reads()).toBe(2);
  });

  it("answers null for an empty file and keeps no entry", async () => {
    answer = "";
    expect(await cache.getThumbnailFromFile(PATH)).toBeNull();
    expect(cache.fileCache.size).toBe(0);
    expect(logs.warn).toHaveBeenCalledWith("Thumbnail file is empty:", PATH);
  });

  it("answers null for an unreadable file and tries again next time", async () => {
    const refusal = `Failed to read file ${PATH}: No such file or directory`;
    shell.answer({ read_file_as_base64: () => Promise.reject(refusal) });
    expect(await cache.getThumbnailFromFile(PATH)).toBeNull();
    expect(logs.error).toHaveBeenCalledWith(
      "Failed to load thumbnail from file:",
      PATH,
      refusal,
    );
    await cache.getThumbnailFromFile(PATH);
    expect(reads()).toBe(2);
    expect(cache.fileCache.size).toBe(0);
  });

  it("prunes the entries older than a day on its timer", async () => {
    await cache.getThumbnailFromFile("/old.jpg");
    vi.advanceTimersByTime(DAY - THUMBNAIL_CACHE_CONFIG.cleanupInterval);
    await cache.getThumbnailFromFile("/young.jpg");
    vi.advanceTimersByTime(THUMBNAIL_CACHE_CONFIG.cleanupInterval - 1);
    expect([...cache.fileCache.keys()]).toEqual(["/old.jpg", "/young.jpg"]);
    vi.advanceTimersByTime(1);
    expect([...cache.fileCache.keys()]).toEqual(["/young.jpg"]);
  });
});
