import {
  useCallback,
  useEffect,
  useRef,
  useState,
  type MouseEvent as ReactMouseEvent,
  type RefObject,
} from "react";
import { clampIntoWindow, startsDrag, type Point } from "./dialogDrag";

export interface DialogDrag {
  position: Point | null;
  isDragging: boolean;
  isSettling: boolean;
  onMouseDown: (event: ReactMouseEvent<HTMLElement>) => void;
  reset: () => void;
}

// Moves a dialog panel with the pointer and springs it back inside the window on release.
export function useDialogDrag(
  panelRef: RefObject<HTMLElement | null>,
  closeButtonRef: RefObject<HTMLElement | null>,
  enabled: boolean,
): DialogDrag {
  const [position, setPosition] = useState<Point | null>(null);
  const [isDragging, setIsDragging] = useState(false);
  const [isSettling, setIsSettling] = useState(false);
  const offset = useRef<Point>({ x: 0, y: 0 });

  const onMouseDown = useCallback(
    (event: ReactMouseEvent<HTMLElement>) => {
      const panel = panelRef.current;
      if (!enabled || !panel) return;
      if (!startsDrag(event, panel, closeButtonRef.current)) return;
      event.preventDefault();
      event.stopPropagation();
      const box = panel.getBoundingClientRect();
      offset.current = {
        x: event.clientX - box.left,
        y: event.clientY - box.top,
      };
      setPosition((current) => current ?? { x: box.left, y: box.top });
      setIsSettling(false);
      setIsDragging(true);
    },
    [enabled, panelRef, closeButtonRef],
  );

  useEffect(() => {
    if (!isDragging) return;
    const body = document.body.style;
    const saved = { userSelect: body.userSelect, cursor: body.cursor };
    body.userSelect = "none";
    body.cursor = "grabbing";

    const onMove = (event: MouseEvent) =>
      setPosition({
        x: event.clientX - offset.current.x,
        y: event.clientY - offset.current.y,
      });
    const onUp = () => {
      setIsDragging(false);
      const panel = panelRef.current;
      if (!panel) return;
      const box = panel.getBoundingClientRect();
      setIsSettling(true);
      setPosition((current) =>
        clampIntoWindow(
          current ?? { x: box.left, y: box.top },
          { width: box.width, height: box.height },
          { width: window.innerWidth, height: window.innerHeight },
        ),
      );
    };
    document.addEventListener("mousemove", onMove);
    document.addEventListener("mouseup", onUp);
    return () => {
      document.removeEventListener("mousemove", onMove);
      document.removeEventListener("mouseup", onUp);
      body.userSelect = saved.userSelect;
      body.cursor = saved.cursor;
    };
  }, [isDragging, panelRef]);

  const reset = useCallback(() => {
    setIsDragging(false);
    setIsSettling(false);
    setPosition(null);
  }, []);

  return { position, isDragging, isSettling, onMouseDown, reset };
}
