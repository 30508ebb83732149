import { ChevronDownIcon, ChevronUpIcon } from "@heroicons/react/20/solid";
import type { ChangeEvent, InputHTMLAttributes } from "react";
import { cx } from "./classNames";
import { stepValue } from "./stepValue";

type InputProps = Omit<
  InputHTMLAttributes<HTMLInputElement>,
  "value" | "onChange" | "min" | "max" | "step"
> & {
  value?: number | string;
  onChange?: (event: ChangeEvent<HTMLInputElement>) => void;
  min?: string;
  max?: string;
  step?: string;
};

// The box takes the caller's width and height classes; the field takes the rest.
function splitClasses(className: string | undefined) {
  const classes = (className ?? "").split(/\s+/).filter(Boolean);
  const width = classes.find((name) => name.startsWith("w-"));
  const height = classes.find((name) => name.startsWith("h-"));
  const rest = classes.filter((name) => name !== width && name !== height);
  return { width: width ?? "w-full", height: height ?? "h-10", rest };
}

function changeEvent(
  value: string,
  name: string | undefined,
): ChangeEvent<HTMLInputElement> {
  const target = { value, name: name ?? "", type: "number" };
  return {
    target,
    currentTarget: target,
  } as unknown as ChangeEvent<HTMLInputElement>;
}

export function Input({
  type = "number",
  value,
  onChange,
  min,
  max,
  step,
  className,
  name,
  ...rest
}: InputProps) {
  const box = splitClasses(className);
  const press = (direction: 1 | -1) => {
    const next = stepValue(value, { min, max, step }, direction);
    if (next !== null) onChange?.(changeEvent(next, name));
  };
  const stepButton =
    "flex flex-1 items-center justify-center text-gray-500 hover:bg-gray-100";

  return (
    <div
      className={cx(
        "relative flex overflow-hidden rounded-lg border border-gray-300 bg-white",
        box.width,
        box.height,
      )}
    >
      <input
        {...rest}
        type={type}
        name={name}
        value={value ?? ""}
        onChange={onChange}
        min={min}
        max={max}
        step={step}
        className={cx(
          "number-input h-full w-full min-w-0 bg-transparent outline-none px-4 py-2 pr-8",
          ...box.rest,
        )}
      />
      <div className="absolute inset-y-0 right-0 flex w-8 flex-col border-l border-gray-300">
        <button
          type="button"
          tabIndex={-1}
          aria-label="Increase"
          className={stepButton}
          onClick={() => press(1)}
        >
          <ChevronUpIcon className="h-4 w-4" />
        </button>
        <button
          type="button"
          tabIndex={-1}
          aria-label="Decrease"
          className={stepButton}
          onClick={() => press(-1)}
        >
          <ChevronDownIcon className="h-4 w-4" />
        </button>
      </div>
    </div>
  );
}
