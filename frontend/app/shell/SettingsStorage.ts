const STORAGE_KEYS = {
  FRAME_SIZE: "lumbrix_frame_size",
  MAT_BOARD: "lumbrix_mat_board",
  MAT_WIDTH: "lumbrix_mat_width",
  PRINT_SETTINGS: "lumbrix_settings",
} as const;

type StorageKey = (typeof STORAGE_KEYS)[keyof typeof STORAGE_KEYS];

function save(key: StorageKey, value: unknown, warning: string): void {
  try {
    window.localStorage.setItem(key, JSON.stringify(value));
  } catch (error) {
    console.warn(warning, error);
  }
}

// An absent key and an empty text both read as nothing stored.
function read<T>(key: StorageKey, warning: string): T | null {
  try {
    const text = window.localStorage.getItem(key);
    if (text === null || text === "") return null;
    return JSON.parse(text) as T;
  } catch (error) {
    console.warn(warning, error);
    return null;
  }
}

// The user's last choices, kept in the page's local storage between runs. Values are stored as
// given; checking them is the reader's business.
export class SettingsStorage {
  static readonly STORAGE_KEYS = STORAGE_KEYS;

  private constructor() {}

  static saveFrameSize(frameSize: unknown): void {
    save(
      STORAGE_KEYS.FRAME_SIZE,
      frameSize,
      "Failed to save frame size to localStorage:",
    );
  }

  static getFrameSize<T = unknown>(): T | null {
    return read<T>(
      STORAGE_KEYS.FRAME_SIZE,
      "Failed to get frame size from localStorage:",
    );
  }

  static saveMatBoard(matBoard: unknown): void {
    save(
      STORAGE_KEYS.MAT_BOARD,
      matBoard,
      "Failed to save mat board to localStorage:",
    );
  }

  static getMatBoard<T = unknown>(): T | null {
    return read<T>(
      STORAGE_KEYS.MAT_BOARD,
      "Failed to get mat board from localStorage:",
    );
  }

  static saveMatWidth(width: number): void {
    save(
      STORAGE_KEYS.MAT_WIDTH,
      width,
      "Failed to save mat width to localStorage:",
    );
  }

  static getMatWidth(): number | null {
    return read<number>(
      STORAGE_KEYS.MAT_WIDTH,
      "Failed to get mat width from localStorage:",
    );
  }

  static savePrintSettings(settings: unknown): void {
    save(
      STORAGE_KEYS.PRINT_SETTINGS,
      settings,
      "Failed to save print settings to localStorage:",
    );
  }

  static getPrintSettings<T = unknown>(): T | null {
    return read<T>(
      STORAGE_KEYS.PRINT_SETTINGS,
      "Failed to get print settings from localStorage:",
    );
  }
}
