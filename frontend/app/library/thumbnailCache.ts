// Thumbnail files read through the shell, kept as data URLs by path for a day, so that the
// tiles, the editor and the dialogs read a thumbnail file once while it is in use. The cache is
// bounded by bytes: a thumbnail is a 1500-pixel JPEG of about 0.3 MB as base64 text, so a
// library scrolled end to end would otherwise keep every one of them. Past the budget the
// least recently used entries go first, and a tile that needs one again reads its file again.
import { invoke } from "../shell/bridge";

export const THUMBNAIL_CACHE_CONFIG = {
  maxAge: 86_400_000,
  cleanupInterval: 300_000,
  // The data URLs' characters, one byte each in the engine's strings of ASCII text: about 160
  // thumbnails, several times the tiles the Library panel draws at once.
  maxBytes: 48 * 1024 * 1024,
} as const;

interface ThumbnailEntry {
  filePath: string;
  dataUrl: string;
  timestamp: number;
  fileSize: number;
}

export class ThumbnailCache {
  // In order of use, the least recently used first.
  readonly fileCache = new Map<string, ThumbnailEntry>();
  readonly cleanupTimer: ReturnType<typeof setInterval>;
  private bytes = 0;

  constructor(
    private readonly maxBytes: number = THUMBNAIL_CACHE_CONFIG.maxBytes,
  ) {
    this.cleanupTimer = setInterval(
      () => this.pruneExpired(),
      THUMBNAIL_CACHE_CONFIG.cleanupInterval,
    );
  }

  private isExpired(entry: ThumbnailEntry): boolean {
    return Date.now() - entry.timestamp >= THUMBNAIL_CACHE_CONFIG.maxAge;
  }

  // The bytes the cached data URLs hold.
  get totalBytes(): number {
    return this.bytes;
  }

  private remove(filePath: string): void {
    const entry = this.fileCache.get(filePath);
    if (!entry) return;
    this.bytes -= entry.dataUrl.length;
    this.fileCache.delete(filePath);
  }

  private store(entry: ThumbnailEntry): void {
    this.remove(entry.filePath);
    this.fileCache.set(entry.filePath, entry);
    this.bytes += entry.dataUrl.length;
    for (const path of this.fileCache.keys()) {
      if (this.bytes <= this.maxBytes) break;
      this.remove(path);
    }
  }

  private pruneExpired(): void {
    for (const [path, entry] of this.fileCache) {
      if (this.isExpired(entry)) this.remove(path);
    }
  }

  // The thumbnail as a JPEG data URL, or null when the file cannot be read or is empty.
  getThumbnailFromFile = async (filePath: string): Promise<string | null> => {
    const entry = this.fileCache.get(filePath);
    if (entry && !this.isExpired(entry)) {
      this.fileCache.delete(filePath);
      this.fileCache.set(filePath, entry);
      return entry.dataUrl;
    }
    this.remove(filePath);
    try {
      const text = await invoke<string>("read_file_as_base64", { filePath });
      if (!text) {
        console.warn("Thumbnail file is empty:", filePath);
        return null;
      }
      const dataUrl = `data:image/jpeg;base64,${text}`;
      this.store({
        filePath,
        dataUrl,
        timestamp: Date.now(),
        fileSize: text.length,
      });
      return dataUrl;
    } catch (error) {
      console.error("Failed to load thumbnail from file:", filePath, error);
      return null;
    }
  };

  clearFileCache = (filePath: string | null | undefined): void => {
    if (filePath) this.remove(filePath);
  };
}

export const thumbnailCache = new ThumbnailCache();
