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

// The number field's step buttons: the next value as text, or null when it leaves the bounds.
// The sum is binary floating point, written in the shortest form that reads back the same.
export function stepValue(
  value: string | number | undefined,
  limits: StepLimits,
  direction: 1 | -1,
): string | null {
  const current = numberOr(value, 0);
  const step = numberOr(limits.step, 1) || 1;
  const lower = numberOr(limits.min, -Infinity);
  const upper = numberOr(limits.max, Infinity);
  const next = current + direction * step;
  return next >= lower && next <= upper ? String(next) : null;
}
