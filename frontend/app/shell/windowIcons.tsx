const GLYPH = {
  width: 12,
  height: 12,
  viewBox: "0 0 16 16",
  fill: "none",
  stroke: "currentColor",
  strokeWidth: 1,
  "aria-hidden": true,
} as const;

export function MinimizeIcon() {
  return (
    <svg {...GLYPH} data-glyph="minimize">
      <line x1="3.5" y1="7.5" x2="12.5" y2="7.5" />
    </svg>
  );
}

export function MaximizeIcon() {
  return (
    <svg {...GLYPH} data-glyph="maximize">
      <rect x="3.5" y="3.5" width="9" height="9" />
    </svg>
  );
}

export function RestoreIcon() {
  return (
    <svg {...GLYPH} data-glyph="restore">
      <rect x="3.5" y="5.5" width="7" height="7" />
      <path d="M5.5 5.5 V3.5 H12.5 V10.5 H10.5" />
    </svg>
  );
}

export function CloseIcon() {
  return (
    <svg
      width={14}
      height={14}
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth={2}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden
      data-glyph="close"
    >
      <path d="M18 6L6 18M6 6l12 12" />
    </svg>
  );
}
