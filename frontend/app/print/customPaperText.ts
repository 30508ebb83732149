// The custom paper fields take whole millimetres from 1 to 1000.
export const MAX_CUSTOM_SIDE_MM = 1000;

export type CustomSideEdit =
  { kind: "empty" } | { kind: "value"; mm: number } | { kind: "refused" };

// What a typed text means for a custom side: only its digits count.
export function readCustomSide(text: string): CustomSideEdit {
  const digits = text.replace(/[^0-9]/g, "");
  if (digits === "") return { kind: "empty" };
  const mm = Number.parseInt(digits, 10);
  if (mm < 1 || mm > MAX_CUSTOM_SIDE_MM) return { kind: "refused" };
  return { kind: "value", mm };
}

// A field's text as a number of millimetres; 0 when it reads as none.
export function readMillimetres(text: string): number {
  const value = Number(text);
  return text.trim() !== "" && Number.isFinite(value) ? value : 0;
}
