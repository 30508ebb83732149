// The custom paper fields take millimetres from 1 to 1000 with at most one decimal, the form in
// which the fields themselves show every named size (215.9 for Letter).
export const MAX_CUSTOM_SIDE_MM = 1000;
const MIN_CUSTOM_SIDE_MM = 1;

export type CustomSideEdit =
  | { kind: "empty" }
  | { kind: "value"; text: string; mm: number }
  | { kind: "refused" };

// Whole part, then an optional point and one digit; the point alone may end the text while the
// user is still typing ("12." on the way to "12.5").
const ONE_DECIMAL = /^(\d*)(\.\d?)?$/;

// What a typed text means for a custom side: only digits and the decimal point count.
export function readCustomSide(text: string): CustomSideEdit {
  const kept = text.replace(/[^0-9.]/g, "");
  if (!/\d/.test(kept)) return { kind: "empty" };
  const parts = ONE_DECIMAL.exec(kept);
  if (!parts) return { kind: "refused" };
  const mm = Number(kept);
  if (mm < MIN_CUSTOM_SIDE_MM || mm > MAX_CUSTOM_SIDE_MM) {
    return { kind: "refused" };
  }
  const whole = parts[1].replace(/^0+(?=\d)/, "");
  return { kind: "value", text: whole + (parts[2] ?? ""), mm };
}

// A field's text as a number of millimetres; 0 when it reads as none.
export function readMillimetres(text: string): number {
  const value = Number(text);
  return text.trim() !== "" && Number.isFinite(value) ? value : 0;
}
