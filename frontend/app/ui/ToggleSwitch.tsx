import { cx } from "./classNames";

interface ToggleSwitchProps {
  checked: boolean;
  onChange: (checked: boolean) => void;
  label: string;
}

// A labelled on/off switch. It holds no state: it shows `checked` and reports clicks on the
// track or the text; the hidden checkbox keeps it reachable by keyboard.
export function ToggleSwitch({ checked, onChange, label }: ToggleSwitchProps) {
  return (
    <label className="switch-label flex cursor-pointer items-center gap-3 py-1">
      <input
        type="checkbox"
        className="sr-only"
        checked={checked}
        onChange={(event) => onChange(event.target.checked)}
      />
      <span
        data-testid="switch-track"
        className={cx(
          "relative h-6 w-10 shrink-0 rounded-full transition-colors duration-150",
          checked ? "bg-apple-blue" : "bg-gray-300",
        )}
      >
        <span
          data-testid="switch-knob"
          className={cx(
            "absolute top-0.5 h-5 w-5 rounded-full bg-white transition-all duration-150",
            checked ? "left-4" : "left-0.5",
          )}
        />
      </span>
      <span className="text-sm font-medium text-gray-700">{label}</span>
    </label>
  );
}
