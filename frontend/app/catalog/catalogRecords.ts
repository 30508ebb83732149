import type { FrameSizeOption, MatBoardOption } from "./catalogOptions";

// Frame sizes and mat boards as the photo library stores them. The identifier serves only the
// managers' update and delete commands; everywhere else an entry is known by its name.

export interface FrameSize extends FrameSizeOption {
  id: string;
  created_at: string;
  is_custom: boolean;
}

export interface MatBoard extends MatBoardOption {
  id: string;
  created_at: string;
  is_custom: boolean;
}

export function toFrameSizeOption(row: FrameSize): FrameSizeOption {
  return {
    name: row.name,
    width_inches: row.width_inches,
    height_inches: row.height_inches,
    width_mm: row.width_mm,
    height_mm: row.height_mm,
    description: row.description,
  };
}

export function toMatBoardOption(row: MatBoard): MatBoardOption {
  return {
    name: row.name,
    color: row.color,
    thickness_mm: row.thickness_mm,
    available_widths: row.available_widths,
  };
}

// A stored row that bears a built-in name is the same entry: the built-in row stands for it.
export function mergeWithBuiltIns<T extends { name: string }>(
  builtIns: readonly T[],
  stored: readonly T[],
): T[] {
  const builtInNames = new Set(builtIns.map((row) => row.name));
  return [...builtIns, ...stored.filter((row) => !builtInNames.has(row.name))];
}
