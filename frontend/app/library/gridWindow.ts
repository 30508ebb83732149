// Which rows of a square-tile grid a scrolling viewport shows, and whether it is moving: the grid
// draws only those rows, with a few more on each side, and keeps the height of all of them, so
// that a library of thousands of photos scrolls as lightly as one of a dozen.
import { useLayoutEffect, useState, type RefObject } from "react";

export const GRID_COLUMNS = 2;
const GRID_GAP_PX = 8;
// Rows drawn beyond each edge of the viewport, so that a quick scroll meets drawn tiles.
export const OVERSCAN_ROWS = 3;
// Rows drawn before the viewport has a size: more than the tallest screen shows.
export const UNMEASURED_ROWS = 20;
// How long after its last scroll event the viewport counts as resting.
const SCROLL_SETTLE_MS = 150;

export interface GridViewport {
  // How far below the grid's top edge the viewport's top edge is; negative while the grid
  // starts lower down in the viewport.
  offset: number;
  height: number;
  // The grid's inner width, which decides the tiles' size.
  width: number;
}

export interface RowWindow {
  first: number;
  // One past the last drawn row.
  end: number;
  // From the top of one row to the top of the next.
  rowStride: number;
}

export function rowWindow(
  viewport: GridViewport | null,
  rowCount: number,
): RowWindow {
  if (!viewport || viewport.height <= 0 || viewport.width <= 0) {
    return { first: 0, end: Math.min(rowCount, UNMEASURED_ROWS), rowStride: 0 };
  }
  const tile =
    (viewport.width - GRID_GAP_PX * (GRID_COLUMNS - 1)) / GRID_COLUMNS;
  const rowStride = tile + GRID_GAP_PX;
  const top = Math.max(0, viewport.offset);
  const bottom = viewport.offset + viewport.height;
  const first = Math.max(0, Math.floor(top / rowStride) - OVERSCAN_ROWS);
  const end = Math.min(
    rowCount,
    Math.max(first, Math.ceil(bottom / rowStride) + OVERSCAN_ROWS),
  );
  return { first: Math.min(first, end), end, rowStride };
}

function scrollParent(element: HTMLElement): HTMLElement | null {
  for (let at = element.parentElement; at; at = at.parentElement) {
    const { overflowY } = getComputedStyle(at);
    if (overflowY === "auto" || overflowY === "scroll") return at;
  }
  return null;
}

function measure(
  grid: HTMLElement,
  scroller: HTMLElement | null,
): GridViewport {
  const gridTop = grid.getBoundingClientRect().top;
  if (!scroller) {
    return {
      offset: -gridTop,
      height: window.innerHeight,
      width: grid.clientWidth,
    };
  }
  return {
    offset: scroller.getBoundingClientRect().top - gridTop,
    height: scroller.clientHeight,
    width: grid.clientWidth,
  };
}

const sameWindow = (a: RowWindow, b: RowWindow) =>
  a.first === b.first && a.end === b.end && a.rowStride === b.rowStride;

export interface GridView extends RowWindow {
  // True from a scroll until the viewport has rested for SCROLL_SETTLE_MS.
  isScrolling: boolean;
}

// The rows of `grid` to draw, measured again whenever its scrolling ancestor scrolls or the
// page's size changes.
export function useRowWindow(
  grid: RefObject<HTMLElement | null>,
  rowCount: number,
): GridView {
  const [shown, setShown] = useState(() => rowWindow(null, rowCount));
  const [isScrolling, setIsScrolling] = useState(false);

  useLayoutEffect(() => {
    const element = grid.current;
    if (!element) return;
    const scroller = scrollParent(element);
    const update = () => {
      const next = rowWindow(measure(element, scroller), rowCount);
      setShown((current) => (sameWindow(current, next) ? current : next));
    };
    let resting: ReturnType<typeof setTimeout> | undefined;
    const scrolled = () => {
      update();
      setIsScrolling(true);
      clearTimeout(resting);
      resting = setTimeout(() => setIsScrolling(false), SCROLL_SETTLE_MS);
    };
    update();
    const target = scroller ?? window;
    target.addEventListener("scroll", scrolled, { passive: true });
    window.addEventListener("resize", update);
    document.addEventListener("visibilitychange", update);
    const observer =
      typeof ResizeObserver === "undefined" ? null : new ResizeObserver(update);
    observer?.observe(element);
    if (scroller) observer?.observe(scroller);
    return () => {
      clearTimeout(resting);
      target.removeEventListener("scroll", scrolled);
      window.removeEventListener("resize", update);
      document.removeEventListener("visibilitychange", update);
      observer?.disconnect();
    };
  }, [grid, rowCount]);

  return { ...shown, isScrolling };
}
