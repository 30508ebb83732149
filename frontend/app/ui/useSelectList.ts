import { useCallback, useEffect, useState, type RefObject } from "react";
import { moveHighlight, type SelectOption } from "./selectKeys";

export interface ListPlace {
  top: number;
  left: number;
  width: number;
}

interface Refs {
  control: RefObject<HTMLElement | null>;
  list: RefObject<HTMLElement | null>;
}

function placeBelow(control: HTMLElement | null): ListPlace {
  const box = control?.getBoundingClientRect();
  return box
    ? { top: box.bottom + 4, left: box.left, width: box.width }
    : { top: 0, left: 0, width: 0 };
}

// Open state, highlight and place of a select's list, with its document listeners.
export function useSelectList(
  options: SelectOption[],
  onChoose: (value: string) => void,
  refs: Refs,
) {
  const [isOpen, setIsOpen] = useState(false);
  const [highlighted, setHighlighted] = useState(-1);
  const [place, setPlace] = useState<ListPlace>(placeBelow(null));

  const close = useCallback(() => {
    setIsOpen(false);
    setHighlighted(-1);
  }, []);

  const toggle = useCallback(() => {
    if (isOpen) return close();
    setPlace(placeBelow(refs.control.current));
    setIsOpen(true);
  }, [isOpen, close, refs.control]);

  const choose = useCallback(
    (index: number) => {
      const option = options[index];
      if (!option || option.disabled) return;
      onChoose(option.value);
      close();
    },
    [options, onChoose, close],
  );

  useEffect(() => {
    const onPress = (event: MouseEvent) => {
      const target = event.target as Node | null;
      if (refs.control.current?.contains(target)) return;
      if (refs.list.current?.contains(target)) return;
      close();
    };
    document.addEventListener("mousedown", onPress);
    return () => document.removeEventListener("mousedown", onPress);
  }, [close, refs.control, refs.list]);

  useEffect(() => {
    if (!isOpen) return;
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === "ArrowDown" || event.key === "ArrowUp") {
        event.preventDefault();
        const key = event.key;
        setHighlighted((index) => moveHighlight(index, options.length, key));
      } else if (event.key === "Enter") {
        event.preventDefault();
        if (highlighted >= 0) choose(highlighted);
      } else if (event.key === "Escape") {
        event.preventDefault();
        close();
      }
    };
    const replace = () => setPlace(placeBelow(refs.control.current));
    document.addEventListener("keydown", onKeyDown);
    window.addEventListener("scroll", replace, true);
    window.addEventListener("resize", replace);
    return () => {
      document.removeEventListener("keydown", onKeyDown);
      window.removeEventListener("scroll", replace, true);
      window.removeEventListener("resize", replace);
    };
  }, [isOpen, options.length, highlighted, choose, close, refs.control]);

  return { isOpen, highlighted, setHighlighted, place, toggle, choose };
}
