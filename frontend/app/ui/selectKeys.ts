export interface SelectOption {
  value: string;
  label: string;
  description?: string;
  disabled?: boolean;
}

// The highlight after an arrow key, wrapping at both ends. With nothing highlighted (-1),
// ArrowDown goes to the first option and ArrowUp to the last.
export function moveHighlight(
  index: number,
  count: number,
  key: "ArrowDown" | "ArrowUp",
): number {
  if (count === 0) return -1;
  if (key === "ArrowDown") return index < 0 ? 0 : (index + 1) % count;
  return index < 0 ? count - 1 : (index - 1 + count) % count;
}
