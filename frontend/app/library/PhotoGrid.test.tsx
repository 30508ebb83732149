import {
  act,
  fireEvent,
  render,
  screen,
  waitFor,
} from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { rowWindow, UNMEASURED_ROWS, OVERSCAN_ROWS } from "./gridWindow";
import type { LibraryPhoto } from "./libraryPhoto";
import { PhotoGrid } from "./PhotoGrid";
import {
  backendPhoto,
  installLibraryShell,
  silenceConsole,
  type LibraryShell,
} from "./testing/libraryShell";
import { toLibraryPhoto } from "./usePhotoLibrary";

describe("rowWindow", () => {
  // 208 px wide: two 100 px tiles and the 8 px gap, so a row takes 108 px.
  const viewport = (offset: number, height = 540) => ({
    offset,
    height,
    width: 208,
  });

  it.each([
    ["at the top", viewport(0), 5000, { first: 0, end: 5 + OVERSCAN_ROWS }],
    [
      "below the panel's toolbar",
      viewport(-200),
      5000,
      { first: 0, end: 4 + OVERSCAN_ROWS },
    ],
    [
      "far down",
      viewport(108 * 1000 + 50),
      5000,
      { first: 1000 - OVERSCAN_ROWS, end: 1006 + OVERSCAN_ROWS },
    ],
    [
      "at the end",
      viewport(108 * 4995),
      5000,
      { first: 4995 - OVERSCAN_ROWS, end: 5000 },
    ],
    ["with fewer rows than fit", viewport(0), 2, { first: 0, end: 2 }],
    ["with no rows", viewport(0), 0, { first: 0, end: 0 }],
    [
      "scrolled past rows that went away",
      viewport(108 * 1000),
      10,
      { first: 10, end: 10 },
    ],
  ])("draws the rows in view and a few more %s", (_, view, rows, drawn) => {
    expect(rowWindow(view, rows)).toEqual({ ...drawn, rowStride: 108 });
  });

  it.each([
    ["no viewport yet", null],
    ["a hidden viewport", { offset: 0, height: 0, width: 208 }],
    ["a grid without width", { offset: 0, height: 540, width: 0 }],
  ])("draws a screenful of rows from the top for %s", (_, view) => {
    expect(rowWindow(view, 5000)).toEqual({
      first: 0,
      end: UNMEASURED_ROWS,
      rowStride: 0,
    });
  });
});

describe("PhotoGrid with ten thousand photos", () => {
  let shell: LibraryShell;
  let scrollTop = 0;
  let photos: LibraryPhoto[] = [];
  // Every test has thumbnail paths of its own, so that the page-wide cache answers none of them.
  let run = 0;
  // The panel's scrolling column is 540 px high; the grid starts 50 px below its top and is
  // 208 px wide, so a row of two tiles takes 108 px.
  beforeEach(() => {
    run += 1;
    photos = Array.from({ length: 10000 }, (_, i) => ({
      ...toLibraryPhoto(backendPhoto(`p${i}`, `IMG_${i}.JPG`)),
      thumbnail_path: `/thumbs/${run}/${i}.jpg`,
    }));
    scrollTop = 0;
    shell = installLibraryShell({ read_file_as_base64: () => "AAAA" });
    silenceConsole();
    const isScroller = (element: Element) =>
      element instanceof HTMLElement && element.dataset.testid === "scroller";
    vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockImplementation(
      function (this: HTMLElement) {
        return isScroller(this) ? 540 : 0;
      },
    );
    vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockImplementation(
      function (this: HTMLElement) {
        return this.getAttribute("role") === "list" ? 208 : 0;
      },
    );
    vi.spyOn(Element.prototype, "getBoundingClientRect").mockImplementation(
      function (this: Element) {
        const top = isScroller(this)
          ? 0
          : this.getAttribute("role") === "list"
            ? 50 - scrollTop
            : 0;
        return { top } as DOMRect;
      },
    );
  });
  afterEach(() => {
    shell.uninstall();
    vi.restoreAllMocks();
  });

  function renderGrid(selectedId?: string) {
    const onSelect = vi.fn();
    render(
      <div data-testid="scroller" style={{ overflowY: "auto" }}>
        <PhotoGrid
          photos={photos}
          selectedId={selectedId}
          onSelect={onSelect}
          onRemove={() => {}}
        />
      </div>,
    );
    return onSelect;
  }

  const shownNames = () =>
    screen
      .getAllByRole("listitem")
      .map((tile) => tile.getAttribute("aria-label"));
  const scrollTo = (top: number) =>
    act(() => {
      scrollTop = top;
      fireEvent.scroll(screen.getByTestId("scroller"));
    });

  it("draws only the tiles in view and keeps the height of all of them", () => {
    renderGrid();
    const rows = 5 + OVERSCAN_ROWS;
    expect(shownNames()).toEqual(
      photos.slice(0, rows * 2).map((photo) => photo.name),
    );
    const grid = screen.getByRole("list");
    expect(grid.style.paddingTop).toBe("0px");
    expect(grid.style.paddingBottom).toBe(`${(5000 - rows) * 108}px`);
  });

  it("draws the tiles of the rows scrolled into view, and a click selects the one clicked", () => {
    const onSelect = renderGrid("p2001");
    scrollTo(50 + 108 * 1000);
    const first = 1000 - OVERSCAN_ROWS;
    const end = 1005 + OVERSCAN_ROWS;
    expect(shownNames()).toEqual(
      photos.slice(first * 2, end * 2).map((photo) => photo.name),
    );
    const grid = screen.getByRole("list");
    expect(grid.style.paddingTop).toBe(`${first * 108}px`);
    expect(grid.style.paddingBottom).toBe(`${(5000 - end) * 108}px`);
    expect(
      screen.getByRole("listitem", { name: "IMG_2001.JPG" }),
    ).toHaveAttribute("aria-current", "true");

    fireEvent.click(screen.getByRole("listitem", { name: "IMG_2002.JPG" }));
    expect(onSelect).toHaveBeenCalledWith(photos[2002]);

    scrollTo(0);
    expect(shownNames()[0]).toBe("IMG_0.JPG");
    expect(screen.queryByRole("listitem", { name: "IMG_2001.JPG" })).toBeNull();
  });

  it("reads the thumbnails of the drawn tiles only, of those scrolled to once the scroll rests", async () => {
    renderGrid();
    const reads = () =>
      shell.calls("read_file_as_base64").map((args) => args.filePath);
    await waitFor(() => expect(reads()).toHaveLength((5 + OVERSCAN_ROWS) * 2));

    scrollTo(50 + 108 * 1000);
    scrollTo(50 + 108 * 2000);
    expect(screen.getAllByTestId("thumbnail-deferred")).toHaveLength(
      shownNames().length,
    );
    await waitFor(() =>
      expect(screen.queryAllByTestId("thumbnail-deferred")).toHaveLength(0),
    );
    const scrolledTo = photos.slice(
      (2000 - OVERSCAN_ROWS) * 2,
      (2005 + OVERSCAN_ROWS) * 2,
    );
    await waitFor(() =>
      expect(reads().slice((5 + OVERSCAN_ROWS) * 2)).toEqual(
        scrolledTo.map((photo) => photo.thumbnail_path),
      ),
    );
  });

  it(
    "shows a tile's thumbnail again when it is scrolled back, read anew once the cache let it go",
    { timeout: 60000 },
    async () => {
      // Thumbnails of 4 MiB: the cache's budget holds a dozen, fewer than four screenfuls.
      const big = "A".repeat(4 * 1024 * 1024);
      shell.answer({ read_file_as_base64: () => big });
      renderGrid();
      const readsOf = (path: string | undefined) =>
        shell
          .calls("read_file_as_base64")
          .filter((args) => args.filePath === path).length;
      const images = () =>
        screen
          .getAllByRole("listitem")
          .filter((tile) => tile.querySelector("img")).length;
      // Generous: a loaded machine draws these slowly.
      const allShown = () =>
        waitFor(() => expect(images()).toBe(shownNames().length), {
          timeout: 20000,
        });
      await allShown();
      for (const row of [1000, 2000, 3000, 0]) {
        scrollTo(50 + 108 * row);
        await allShown();
      }
      expect(shownNames()[0]).toBe("IMG_0.JPG");
      expect(readsOf(photos[0].thumbnail_path)).toBe(2);
    },
  );
});
