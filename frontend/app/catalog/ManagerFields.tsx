import { useId, type ReactNode } from "react";

export const TEXT_FIELD =
  "w-full rounded-lg border border-gray-300 bg-white px-3 py-2 text-sm outline-none focus:border-apple-blue";

interface FieldProps {
  label: string;
  className?: string;
  children: (id: string) => ReactNode;
}

// A labelled form field; the label names the control it wraps.
export function Field({ label, className, children }: FieldProps) {
  const id = useId();
  return (
    <div className={className}>
      <label
        htmlFor={id}
        className="mb-1 block text-sm font-medium text-gray-700"
      >
        {label}
      </label>
      {children(id)}
    </div>
  );
}

interface TextFieldProps {
  label: string;
  value: string;
  placeholder: string;
  onChange: (value: string) => void;
}

export function TextField({
  label,
  value,
  placeholder,
  onChange,
}: TextFieldProps) {
  return (
    <Field label={label}>
      {(id) => (
        <input
          id={id}
          type="text"
          value={value}
          placeholder={placeholder}
          onChange={(event) => onChange(event.target.value)}
          className={TEXT_FIELD}
        />
      )}
    </Field>
  );
}

// What a number field's text stands for; text that is no number gives the fallback.
export function numberOr(text: string, fallback: number): number {
  const value = parseFloat(text);
  return Number.isNaN(value) ? fallback : value;
}
