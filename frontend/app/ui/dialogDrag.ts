export interface Point {
  x: number;
  y: number;
}

export interface Size {
  width: number;
  height: number;
}

// Where a released panel comes to rest: inside the window, the top-left corner winning when the
// panel is larger than the window.
export function clampIntoWindow(
  position: Point,
  panel: Size,
  window: Size,
): Point {
  return {
    x: Math.max(0, Math.min(position.x, window.width - panel.width)),
    y: Math.max(0, Math.min(position.y, window.height - panel.height)),
  };
}

const DRAG_AREAS =
  "[data-dialog-header], [data-draggable-header], [data-dialog-drag-strip]";

// Whether a primary press at this target, inside this panel, starts a drag; a press inside the
// close button's rectangle never does.
export function startsDrag(
  event: {
    button: number;
    clientX: number;
    clientY: number;
    target: EventTarget | null;
  },
  panel: HTMLElement,
  closeButton: HTMLElement | null,
): boolean {
  if (event.button !== 0 || !(event.target instanceof Element)) return false;
  const area = event.target.closest(DRAG_AREAS);
  if (!area || !panel.contains(area)) return false;
  if (!closeButton) return true;
  if (closeButton.contains(event.target)) return false;
  const box = closeButton.getBoundingClientRect();
  const inside =
    event.clientX >= box.left &&
    event.clientX <= box.right &&
    event.clientY >= box.top &&
    event.clientY <= box.bottom;
  return !inside;
}
