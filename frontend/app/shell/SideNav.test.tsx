import { fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { describe, expect, it, vi } from "vitest";
import type { PanelName } from "./panels";
import { SideNav } from "./SideNav";
import { SidePanel } from "./SidePanel";

function renderNav(activePanel: PanelName) {
  const handlers = {
    onSelectPanel: vi.fn(),
    onOpenHelp: vi.fn(),
    onOpenAbout: vi.fn(),
  };
  render(<SideNav activePanel={activePanel} {...handlers} />);
  return handlers;
}

const pressed = () =>
  screen
    .getAllByRole("button")
    .filter((button) => button.getAttribute("aria-pressed") === "true");

describe("SideNav", () => {
  it.each([
    ["Library", "library"],
    ["Preview", "preview"],
    ["Print", "print"],
  ] as const)("shows %s active and offers the other panels", (label, panel) => {
    const handlers = renderNav(panel);
    expect(pressed().map((button) => button.title)).toEqual([label]);
    for (const other of ["Library", "Preview", "Print"].filter(
      (name) => name !== label,
    )) {
      fireEvent.click(screen.getByTitle(other));
    }
    expect(handlers.onSelectPanel).toHaveBeenCalledTimes(2);
    expect(handlers.onSelectPanel).not.toHaveBeenCalledWith(panel);
  });

  it("changes nothing when the active panel is chosen again", () => {
    const handlers = renderNav("preview");
    fireEvent.click(screen.getByTitle("Preview"));
    expect(handlers.onSelectPanel).not.toHaveBeenCalled();
  });

  it("opens Help and About, which never show as active", () => {
    const handlers = renderNav("library");
    fireEvent.click(screen.getByTitle("Help"));
    fireEvent.click(screen.getByTitle("About"));
    expect(handlers.onOpenHelp).toHaveBeenCalledTimes(1);
    expect(handlers.onOpenAbout).toHaveBeenCalledTimes(1);
    expect(pressed().map((button) => button.title)).toEqual(["Library"]);
  });
});

function Counter({ name }: { name: string }) {
  const [count, setCount] = useState(0);
  return (
    <button onClick={() => setCount(count + 1)}>{`${name} ${count}`}</button>
  );
}

describe("SidePanel", () => {
  it("creates a panel anew after another was shown", () => {
    const panels = {
      library: <Counter name="library" />,
      preview: <Counter name="preview" />,
      print: <Counter name="print" />,
    };
    const { rerender } = render(
      <SidePanel activePanel="library" {...panels} />,
    );
    fireEvent.click(screen.getByText("library 0"));
    expect(screen.getByText("library 1")).toBeInTheDocument();

    rerender(<SidePanel activePanel="print" {...panels} />);
    expect(screen.queryByText(/library/)).toBeNull();
    fireEvent.click(screen.getByText("print 0"));
    rerender(<SidePanel activePanel="library" {...panels} />);
    expect(screen.getByText("library 0")).toBeInTheDocument();
  });
});
