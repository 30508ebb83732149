import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { SettingsStorage } from "./SettingsStorage";

type Entry = {
  key: string;
  save: (value: never) => void;
  get: () => unknown;
  saveWarning: string;
  getWarning: string;
  sample: unknown;
};

const frame = {
  name: "11x14",
  width_inches: 11,
  height_inches: 14,
  width_mm: 279.4,
  height_mm: 355.6,
};
const board = {
  name: "Cream",
  color: "#f5f5dc",
  thickness_mm: 1.5,
  available_widths: [0, 1, 2],
};
const settings = {
  printer_name: "Office",
  paper_width_mm: 215.9,
  orientation: "Portrait",
};

const ENTRIES: Entry[] = [
  {
    key: "lumbrix_frame_size",
    save: SettingsStorage.saveFrameSize,
    get: SettingsStorage.getFrameSize,
    saveWarning: "Failed to save frame size to localStorage:",
    getWarning: "Failed to get frame size from localStorage:",
    sample: frame,
  },
  {
    key: "lumbrix_mat_board",
    save: SettingsStorage.saveMatBoard,
    get: SettingsStorage.getMatBoard,
    saveWarning: "Failed to save mat board to localStorage:",
    getWarning: "Failed to get mat board from localStorage:",
    sample: board,
  },
  {
    key: "lumbrix_mat_width",
    save: SettingsStorage.saveMatWidth,
    get: SettingsStorage.getMatWidth,
    saveWarning: "Failed to save mat width to localStorage:",
    getWarning: "Failed to get mat width from localStorage:",
    sample: 0.75,
  },
  {
    key: "lumbrix_settings",
    save: SettingsStorage.savePrintSettings,
    get: SettingsStorage.getPrintSettings,
    saveWarning: "Failed to save print settings to localStorage:",
    getWarning: "Failed to get print settings from localStorage:",
    sample: settings,
  },
];

describe.each(ENTRIES)("SettingsStorage under $key", (entry) => {
  let warn: ReturnType<typeof vi.spyOn>;
  beforeEach(() => {
    localStorage.clear();
    warn = vi.spyOn(console, "warn").mockImplementation(() => {});
  });
  afterEach(() => vi.restoreAllMocks());

  it("writes the value's JSON text and reads it back", () => {
    entry.save(entry.sample as never);
    expect(localStorage.getItem(entry.key)).toBe(JSON.stringify(entry.sample));
    expect(entry.get()).toEqual(entry.sample);
    expect(warn).not.toHaveBeenCalled();
  });

  it.each<[string, string | null, unknown, boolean]>([
    ["absent", null, null, false],
    ["empty", "", null, false],
    ["undefined", "undefined", null, true],
    ["null", "null", null, false],
    ["0", "0", 0, false],
  ])("reads the text %s", (_, text, expected, warns) => {
    if (text !== null) localStorage.setItem(entry.key, text);
    expect(entry.get()).toBe(expected);
    if (warns)
      expect(warn).toHaveBeenCalledWith(
        entry.getWarning,
        expect.any(SyntaxError),
      );
    else expect(warn).not.toHaveBeenCalled();
  });

  it("keeps the old text when writing fails", () => {
    localStorage.setItem(entry.key, "7");
    const full = new DOMException("full", "QuotaExceededError");
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw full;
    });
    entry.save(entry.sample as never);
    expect(warn).toHaveBeenCalledWith(entry.saveWarning, full);
    expect(localStorage.getItem(entry.key)).toBe("7");
  });

  it("reads nothing when the storage refuses", () => {
    const refused = new DOMException("refused", "SecurityError");
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw refused;
    });
    expect(entry.get()).toBeNull();
    expect(warn).toHaveBeenCalledWith(entry.getWarning, refused);
  });
});

describe("SettingsStorage keys", () => {
  it("are the four stored names", () => {
    expect(SettingsStorage.STORAGE_KEYS).toEqual({
      FRAME_SIZE: "lumbrix_frame_size",
      MAT_BOARD: "lumbrix_mat_board",
      MAT_WIDTH: "lumbrix_mat_width",
      PRINT_SETTINGS: "lumbrix_settings",
    });
  });
});
