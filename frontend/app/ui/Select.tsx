import { CheckIcon } from "@heroicons/react/20/solid";
import { ChevronDown } from "lucide-react";
import { useEffect, useRef } from "react";
import { createPortal } from "react-dom";
import { cx } from "./classNames";
import type { SelectOption } from "./selectKeys";
import { useSelectList } from "./useSelectList";

export type { SelectOption } from "./selectKeys";

interface SelectProps {
  options: SelectOption[];
  value?: string;
  onChange: (value: string) => void;
  placeholder?: string;
  className?: string;
  height?: "md" | "auto";
}

function OptionText({ option }: { option: SelectOption }) {
  return (
    <span className="flex min-w-0 flex-col">
      <span className="truncate">{option.label}</span>
      {option.description && (
        <span className="text-xs text-gray-500">{option.description}</span>
      )}
    </span>
  );
}

export function Select({
  options,
  value,
  onChange,
  placeholder,
  className,
  height = "md",
}: SelectProps) {
  const controlRef = useRef<HTMLButtonElement>(null);
  const listRef = useRef<HTMLUListElement>(null);
  const list = useSelectList(options, onChange, {
    control: controlRef,
    list: listRef,
  });
  const selected = options.find((option) => option.value === value);

  useEffect(() => {
    if (!list.isOpen || list.highlighted < 0) return;
    const item = listRef.current?.children[list.highlighted];
    item?.scrollIntoView?.({ block: "nearest", behavior: "smooth" });
  }, [list.isOpen, list.highlighted]);

  return (
    <>
      <button
        ref={controlRef}
        type="button"
        aria-haspopup="listbox"
        aria-expanded={list.isOpen}
        onClick={list.toggle}
        className={cx(
          "flex w-full items-center justify-between rounded border border-gray-300 bg-white px-2 text-left",
          height === "md" && "h-10",
          list.isOpen && "border-indigo-500 ring-1 ring-indigo-500",
          className,
        )}
      >
        {selected ? (
          <span className="min-w-0 font-medium">
            <OptionText option={selected} />
          </span>
        ) : (
          <span className="truncate text-gray-500">{placeholder}</span>
        )}
        <ChevronDown
          size={16}
          className={cx(
            "shrink-0 transition-transform",
            list.isOpen && "rotate-180",
          )}
        />
      </button>
      {list.isOpen &&
        createPortal(
          <ul
            ref={listRef}
            role="listbox"
            className="fixed z-[9999] max-h-60 overflow-auto rounded border border-gray-300 bg-white shadow-lg"
            style={{
              top: list.place.top,
              left: list.place.left,
              width: list.place.width,
            }}
          >
            {options.map((option, index) => {
              const isSelected = option.value === value;
              const isHighlighted =
                index === list.highlighted && !option.disabled;
              return (
                <li
                  key={option.value}
                  role="option"
                  aria-selected={isSelected}
                  aria-disabled={option.disabled || undefined}
                  data-highlighted={isHighlighted || undefined}
                  onMouseEnter={() =>
                    !option.disabled && list.setHighlighted(index)
                  }
                  onMouseDown={(event) => {
                    if (option.disabled) return;
                    event.preventDefault();
                    event.stopPropagation();
                    list.choose(index);
                  }}
                  className={cx(
                    "flex cursor-pointer items-center justify-between px-2 py-2",
                    isHighlighted && "bg-gray-100",
                    isSelected && "bg-indigo-50 font-medium text-indigo-900",
                    option.disabled &&
                      "cursor-not-allowed text-gray-400 opacity-50",
                  )}
                >
                  <OptionText option={option} />
                  {isSelected && (
                    <CheckIcon className="h-4 w-4 shrink-0 text-indigo-600" />
                  )}
                </li>
              );
            })}
          </ul>,
          document.body,
        )}
    </>
  );
}
