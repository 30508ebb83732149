// Frame sizes and mat boards as the front end passes them around, and the built-in tables that
// are always offered (the same rows the library seeds into its database).

export interface FrameSizeOption {
  name: string;
  width_inches: number;
  height_inches: number;
  width_mm: number;
  height_mm: number;
  description: string;
}

export interface MatBoardOption {
  name: string;
  color: string;
  thickness_mm: number;
  available_widths: number[];
}

const frame = (
  name: string,
  width_inches: number,
  height_inches: number,
  width_mm: number,
  height_mm: number,
  description: string,
): FrameSizeOption => ({
  name,
  width_inches,
  height_inches,
  width_mm,
  height_mm,
  description,
});

export const DEFAULT_FRAME_SIZES: readonly FrameSizeOption[] = [
  frame('4×6"', 4, 6, 101.6, 152.4, "Standard photo size"),
  frame('5×7"', 5, 7, 127, 177.8, "Popular portrait size"),
  frame('8×10"', 8, 10, 203.2, 254, "Large portrait"),
  frame('8.5×11"', 8.5, 11, 215.9, 279.4, "Letter size"),
  frame('11×14"', 11, 14, 279.4, 355.6, "Large frame"),
  frame('16×20"', 16, 20, 406.4, 508, "Extra large frame"),
];

export const DEFAULT_MAT_WIDTHS: readonly number[] = [
  0.375, 0.5, 0.75, 1, 1.25, 1.5, 2,
];

const board = (name: string, color: string): MatBoardOption => ({
  name,
  color,
  thickness_mm: 1.5,
  available_widths: [...DEFAULT_MAT_WIDTHS],
});

export const DEFAULT_MAT_BOARDS: readonly MatBoardOption[] = [
  board("White", "#ffffff"),
  board("Cream", "#f5f5dc"),
  board("Black", "#2c2c2c"),
  board("Gray", "#808080"),
  board("Beige", "#f5deb3"),
  board("Navy", "#000080"),
];

export const DEFAULT_FRAME_SIZE: FrameSizeOption = DEFAULT_FRAME_SIZES[2];
export const DEFAULT_MAT_BOARD: MatBoardOption = DEFAULT_MAT_BOARDS[1];
