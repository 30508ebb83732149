import type { CatalogKind } from "./useCatalogManager";
import { DEFAULT_MAT_WIDTHS } from "./catalogOptions";
import type { MatBoard } from "./catalogRecords";

const MM_PER_INCH = 25.4;
export const DEFAULT_THICKNESS_INCHES = 0.06;

export interface MatBoardForm {
  name: string;
  color: string;
  thickness_inches: number;
  available_widths: number[];
}

// The form edits thickness in inches; the library keeps it in millimetres. Neither is rounded.
export const MAT_BOARD_MANAGER: CatalogKind<MatBoard, MatBoardForm> = {
  commands: {
    list: "get_all_mat_boards",
    create: "create_mat_board",
    update: "update_mat_board",
    remove: "delete_mat_board",
  },
  emptyForm: () => ({
    name: "",
    color: "#ffffff",
    thickness_inches: DEFAULT_THICKNESS_INCHES,
    available_widths: [...DEFAULT_MAT_WIDTHS],
  }),
  toForm: (row) => ({
    name: row.name,
    color: row.color,
    thickness_inches: row.thickness_mm / MM_PER_INCH,
    available_widths: [...row.available_widths],
  }),
  toRequest: (form) => ({
    name: form.name,
    color: form.color,
    thickness_mm: form.thickness_inches * MM_PER_INCH,
    available_widths: form.available_widths,
  }),
  missingFields: (form) =>
    [
      !form.name && "Name",
      !form.color && "Color",
      !(form.thickness_inches > 0) && "Thickness (inches)",
      form.available_widths.length === 0 && "Available Widths (inches)",
    ].filter((field): field is string => Boolean(field)),
  invalidText: "Please fill in all required fields",
  failureLines: {
    load: "Failed to load mat boards:",
    save: "Failed to save mat board:",
    remove: "Failed to delete mat board:",
  },
  confirmDelete: "Are you sure you want to delete this mat board?",
};

// A typed width joins the list when it is a positive number not yet in it; the list stays
// ascending. Returns null when the text adds nothing.
export function addWidth(widths: number[], text: string): number[] | null {
  const width = text.trim() === "" ? NaN : Number(text);
  if (!(width > 0) || widths.some((w) => w === width)) return null;
  return [...widths, width].sort((a, b) => a - b);
}

export function thicknessFromText(text: string): number {
  const value = parseFloat(text);
  return Number.isNaN(value) || value === 0 ? DEFAULT_THICKNESS_INCHES : value;
}
