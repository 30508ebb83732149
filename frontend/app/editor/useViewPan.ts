// The view's hand: while a zoomed view can scroll, a press anywhere but on a control drags the view.
import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type MouseEvent as ReactMouseEvent,
  type RefObject,
} from "react";
import { canScroll, isControlPress, panScroll, type PanStart } from "./viewPan";

function takeOverPage() {
  const style = document.body.style;
  const before = { cursor: style.cursor, userSelect: style.userSelect };
  style.cursor = "grabbing";
  style.userSelect = "none";
  return () => {
    style.cursor = before.cursor;
    style.userSelect = before.userSelect;
  };
}

export function useViewPan(
  viewRef: RefObject<HTMLDivElement | null>,
  stageRef: RefObject<HTMLDivElement | null>,
  isEnabled: boolean,
  layoutKey: unknown[],
) {
  const [isScrollable, setIsScrollable] = useState(false);
  const endPan = useRef<(() => void) | null>(null);

  const measure = useCallback(() => {
    const view = viewRef.current;
    setIsScrollable(isEnabled && view !== null && canScroll(view));
  }, [viewRef, isEnabled]);

  useLayoutEffect(measure, [measure, ...layoutKey]);

  useEffect(() => {
    const view = viewRef.current;
    if (!view || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(measure);
    observer.observe(view);
    return () => observer.disconnect();
  }, [viewRef, measure, ...layoutKey]);

  useEffect(() => () => endPan.current?.(), []);

  const startViewPan = useCallback(
    (event: ReactMouseEvent) => {
      const view = viewRef.current;
      if (!isEnabled || !view || !canScroll(view)) return;
      if (isControlPress(event.target)) return;
      if (!stageRef.current?.contains(event.target as Node)) {
        event.preventDefault();
        event.stopPropagation();
      }
      const start: PanStart = {
        pointerX: event.clientX,
        pointerY: event.clientY,
        scrollLeft: view.scrollLeft,
        scrollTop: view.scrollTop,
      };
      const restorePage = takeOverPage();
      const onMove = (move: MouseEvent) => {
        move.preventDefault();
        move.stopPropagation();
        const next = panScroll(start, move.clientX, move.clientY);
        view.scrollLeft = next.left;
        view.scrollTop = next.top;
      };
      const finish = () => {
        document.removeEventListener("mousemove", onMove, true);
        document.removeEventListener("mouseup", finish, true);
        restorePage();
        endPan.current = null;
      };
      endPan.current?.();
      document.addEventListener("mousemove", onMove, true);
      document.addEventListener("mouseup", finish, true);
      endPan.current = finish;
    },
    [viewRef, stageRef, isEnabled],
  );

  return { isScrollable, startViewPan };
}
