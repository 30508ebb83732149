// Thumbnail files read through the shell, kept as data URLs by path for a day, so that the
// tiles, the editor and the dialogs read every thumbnail file once.
import { invoke } from "../shell/bridge";

export const THUMBNAIL_CACHE_CONFIG = {
  maxAge: 86_400_000,
  cleanupInterval: 300_000,
} as const;

interface ThumbnailEntry {
  filePath: string;
  dataUrl: string;
  timestamp: number;
  fileSize: number;
}

export class ThumbnailCache {
  readonly fileCache = new Map<string, ThumbnailEntry>();
  readonly cleanupTimer: ReturnType<typeof setInterval>;

  constructor() {
    this.cleanupTimer = setInterval(
      () => this.pruneExpired(),
      THUMBNAIL_CACHE_CONFIG.cleanupInterval,
    );
  }

  private isExpired(entry: ThumbnailEntry): boolean {
    return Date.now() - entry.timestamp >= THUMBNAIL_CACHE_CONFIG.maxAge;
  }

  private pruneExpired(): void {
    for (const [path, entry] of this.fileCache) {
      if (this.isExpired(entry)) this.fileCache.delete(path);
    }
  }

  // The thumbnail as a JPEG data URL, or null when the file cannot be read or is empty.
  getThumbnailFromFile = async (filePath: string): Promise<string | null> => {
    const entry = this.fileCache.get(filePath);
    if (entry && !this.isExpired(entry)) return entry.dataUrl;
    if (entry) this.fileCache.delete(filePath);
    try {
      const text = await invoke<string>("read_file_as_base64", { filePath });
      if (!text) {
        console.warn("Thumbnail file is empty:", filePath);
        return null;
      }
      const dataUrl = `data:image/jpeg;base64,${text}`;
      this.fileCache.set(filePath, {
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
    if (filePath) this.fileCache.delete(filePath);
  };
}

export const thumbnailCache = new ThumbnailCache();
