function numberOr(text: string | number | undefined, fallback: number): number {
  if (text === undefined || text === "") return fallback;
  const value = typeof text === "number" ? text : parseFloat(text);
  return Number.isFinite(value) ? value : fallback;
}

export interface StepLimits {
  min?: string;
  max?: string;
  step?: string;
}

// Digits after the decimal point in a number's shortest text ("0.125" has 3, "1e-7" has 7).
function decimalsOf(value: number): number {
  const [digits, exponent] = String(value).split("e");
  const fraction = digits.split(".")[1]?.length ?? 0;
  return Math.max(0, fraction - Number(exponent ?? 0));
}

// A binary floating-point sum carries noise beyond the digits of its terms (0.2 + 0.1 is
// 0.30000000000000004); the sum is rounded back to the finer of the two.
function roundedSum(current: number, step: number): number {
  const decimals = Math.min(
    20,
    Math.max(decimalsOf(step), decimalsOf(current)),
  );
  return Number((current + step).toFixed(decimals));
}

// The number field's step buttons: the next value as text, or null when it leaves the bounds.
export function stepValue(
  value: string | number | undefined,
  limits: StepLimits,
  direction: 1 | -1,
): string | null {
  const current = numberOr(value, 0);
  const step = numberOr(limits.step, 1) || 1;
  const lower = numberOr(limits.min, -Infinity);
  const upper = numberOr(limits.max, Infinity);
  const next = roundedSum(current, direction * step);
  return next >= lower && next <= upper ? String(next) : null;
}
