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

describe("ThumbnailCache's byte budget", () => {
  // Base64 text of a thumbnail of `size` characters, cut from one long text.
  const LONGEST = 400_000;
  const base = "B".repeat(LONGEST);
  const sizes = (i: number) => 150_000 + ((i * 7919) % (LONGEST - 150_000));
  const path = (i: number) => `/thumbs/${i}.jpg`;
  const cachedBytes = (of: ThumbnailCache) =>
    [...of.fileCache.values()].reduce(
      (sum, entry) => sum + entry.dataUrl.length,
      0,
    );

  it("stays within its budget over 10,000 thumbnails of real size and keeps the latest", async () => {
    shell.answer({
      read_file_as_base64: ({ filePath }) =>
        base.slice(0, sizes(Number(/(\d+)/.exec(String(filePath))![1]))),
    });
    let most = 0;
    for (let i = 0; i < 10_000; i += 1) {
      await cache.getThumbnailFromFile(path(i));
      most = Math.max(most, cache.totalBytes);
    }
    expect(most).toBeLessThanOrEqual(THUMBNAIL_CACHE_CONFIG.maxBytes);
    expect(cache.totalBytes).toBe(cachedBytes(cache));
    expect(cache.totalBytes).toBeGreaterThan(
      THUMBNAIL_CACHE_CONFIG.maxBytes - LONGEST - 30,
    );
    const kept = cache.fileCache.size;
    expect(kept).toBeGreaterThan(100);
    expect([...cache.fileCache.keys()]).toEqual(
      Array.from({ length: kept }, (_, k) => path(10_000 - kept + k)),
    );
    await cache.getThumbnailFromFile(path(9_999));
    expect(reads()).toBe(10_000);
    await cache.getThumbnailFromFile(path(0));
    expect(reads()).toBe(10_001);
    expect(cache.totalBytes).toBeLessThanOrEqual(
      THUMBNAIL_CACHE_CONFIG.maxBytes,
    );
  });

  it("lets the least recently used go first, and keeps none larger than the budget", async () => {
    const entry = "data:image/jpeg;base64,".length + answer.length;
    const small = new ThumbnailCache(3 * entry);
    try {
      for (const name of ["/a", "/b", "/c", "/a", "/d"])
        await small.getThumbnailFromFile(name);
      expect([...small.fileCache.keys()]).toEqual(["/c", "/a", "/d"]);
      expect(small.totalBytes).toBe(3 * entry);
      small.clearFileCache("/a");
      expect(small.totalBytes).toBe(2 * entry);

      answer = "C".repeat(3 * entry);
      expect(await small.getThumbnailFromFile("/huge")).toBe(
        `data:image/jpeg;base64,${answer}`,
      );
      expect(small.fileCache.has("/huge")).toBe(false);
      expect(small.totalBytes).toBe(0);
    } finally {
      clearInterval(small.cleanupTimer);
    }
  });
});
