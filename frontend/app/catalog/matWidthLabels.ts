const EIGHTHS: readonly [number, string][] = [
  [0.125, "1/8"],
  [0.25, "1/4"],
  [0.375, "3/8"],
  [0.5, "1/2"],
  [0.625, "5/8"],
  [0.75, "3/4"],
  [0.875, "7/8"],
];

// A mat width as framers write it: whole inches and an eighth ("1 1/4"), or three decimals for
// a width that is no eighth.
export function formatInchFraction(inches: number): string {
  const whole = Math.floor(inches);
  const frac = inches - whole;
  if (frac === 0) return String(whole);
  const eighth = EIGHTHS.find(([value]) => Math.abs(value - frac) < 0.001);
  if (!eighth) return inches.toFixed(3);
  return whole > 0 ? `${whole} ${eighth[1]}` : eighth[1];
}
