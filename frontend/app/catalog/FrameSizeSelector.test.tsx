import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DEFAULT_FRAME_SIZE, DEFAULT_FRAME_SIZES } from "./catalogOptions";
import { FrameSizeSelector } from "./FrameSizeSelector";
import {
  customFrame,
  installCatalogShell,
  seededFrameSizes,
  storedFrameSize,
} from "./testing/catalogShell";

const BUILT_IN_NAMES = DEFAULT_FRAME_SIZES.map((row) => row.name);

async function tileNames() {
  await screen.findByRole("button", { name: /4×6"/ });
  return screen.getAllByRole("button").map((tile) => tile.textContent);
}

describe("FrameSizeSelector", () => {
  let shell: ReturnType<typeof installCatalogShell>;
  let listReply: () => unknown;
  let consoleError: ReturnType<typeof vi.spyOn>;
  beforeEach(() => {
    listReply = () => seededFrameSizes();
    shell = installCatalogShell({ get_all_frame_sizes: () => listReply() });
    consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
  });
  afterEach(() => {
    shell.uninstall();
    vi.restoreAllMocks();
  });

  const renderSelector = (onSelect = vi.fn()) => {
    render(
      <FrameSizeSelector
        selectedFrameSize={DEFAULT_FRAME_SIZE}
        onFrameSizeSelect={onSelect}
      />,
    );
    return onSelect;
  };

  it("shows its loading line until the first load settles", async () => {
    renderSelector();
    expect(screen.getByText("Loading frame sizes...")).toBeInTheDocument();
    await tileNames();
    expect(screen.queryByText("Loading frame sizes...")).toBeNull();
    expect(shell.fake.invoke).toHaveBeenCalledWith(
      "get_all_frame_sizes",
      undefined,
    );
  });

  it("drops every seeded row by name, even one whose values differ", async () => {
    const seeded = seededFrameSizes();
    seeded[2] = { ...seeded[2], description: "Changed", width_mm: 1 };
    listReply = () => seeded;
    renderSelector();
    expect(await tileNames()).toEqual(BUILT_IN_NAMES);
    expect(screen.getByRole("button", { name: '8×10"' })).toHaveAttribute(
      "title",
      "Large portrait (203.2×254mm)",
    );
  });

  it("lists stored custom sizes after the built-in ones, in the library's order", async () => {
    listReply = () => [
      ...seededFrameSizes(),
      storedFrameSize(customFrame('12×16"', 12, 16, "Big"), "c1"),
      storedFrameSize(customFrame("A3", 11.7, 16.5), "c2"),
    ];
    renderSelector();
    expect(await tileNames()).toEqual([...BUILT_IN_NAMES, '12×16"', "A3"]);
  });

  it.each([
    ["the command is rejected", () => Promise.reject("not registered")],
    ["the reply is no list", () => ({ rows: [] })],
    ["a row cannot be mapped", () => [null]],
  ])("falls back to the built-in sizes when %s", async (_, reply) => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    listReply = reply;
    renderSelector();
    expect(await tileNames()).toEqual(BUILT_IN_NAMES);
    expect(consoleError).toHaveBeenCalledWith(
      "Failed to load frame sizes:",
      expect.anything(),
    );
    // The warning comes with the drawing that shows the held error, after the failure's line.
    await waitFor(() =>
      expect(warn).toHaveBeenCalledWith(
        "Frame size loading error:",
        expect.anything(),
      ),
    );
  });

  it("reports a tile's record on every click, the selected one included", async () => {
    const custom = customFrame('12×16"', 12, 16, "Big");
    listReply = () => [...seededFrameSizes(), storedFrameSize(custom, "c1")];
    const onSelect = renderSelector();
    await tileNames();

    const selected = screen.getByRole("button", { name: '8×10"' });
    expect(selected).toHaveAttribute("aria-pressed", "true");
    fireEvent.click(selected);
    fireEvent.click(screen.getByRole("button", { name: '12×16"' }));
    expect(onSelect.mock.calls).toEqual([[DEFAULT_FRAME_SIZE], [custom]]);
  });

  it("highlights no tile for a selection that is not in the list", async () => {
    render(
      <FrameSizeSelector
        selectedFrameSize={customFrame("Gone", 3, 3)}
        onFrameSizeSelect={vi.fn()}
      />,
    );
    await tileNames();
    expect(
      screen
        .getAllByRole("button")
        .filter((tile) => tile.getAttribute("aria-pressed") === "true"),
    ).toEqual([]);
  });
});
