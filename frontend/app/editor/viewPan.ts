// Panning a zoomed view: the content follows the pointer from where the press began.
export interface PanStart {
  pointerX: number;
  pointerY: number;
  scrollLeft: number;
  scrollTop: number;
}

interface Scrollable {
  scrollWidth: number;
  clientWidth: number;
  scrollHeight: number;
  clientHeight: number;
}

export function canScroll(view: Scrollable): boolean {
  return (
    view.scrollWidth > view.clientWidth || view.scrollHeight > view.clientHeight
  );
}

// Presses on the controls keep their own meaning.
export function isControlPress(target: EventTarget | null): boolean {
  return (
    target instanceof Element &&
    target.closest("button, input, select") !== null
  );
}

export function panScroll(
  start: PanStart,
  pointerX: number,
  pointerY: number,
): { left: number; top: number } {
  return {
    left: start.scrollLeft + (start.pointerX - pointerX),
    top: start.scrollTop + (start.pointerY - pointerY),
  };
}
