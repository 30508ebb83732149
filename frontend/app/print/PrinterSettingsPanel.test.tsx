import { act, fireEvent, screen, within } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { setUpPanelTests } from "./testing/panelClock";
import {
  choose,
  optionByLabel,
  PHOTO,
  printer,
  renderPanel,
  section,
  selectControl,
} from "./testing/panelHarness";

vi.mock("../ui/ToggleSwitch", () => import("./testing/toggleSwitchStandIn"));

const test = setUpPanelTests();

const PRINTERS = [
  printer("Studio", "Ready"),
  printer("Office", "Paused"),
  printer("Lab", "Idle"),
];
const printButton = () => screen.getByRole("button", { name: /^Print/ });
const preferences = () => screen.getByRole("button", { name: /Preferences/ });

describe("printer search", () => {
  const refresh = () => screen.getByRole("button", { name: /Refresh/ });
  const searchLine = () => document.querySelector("[data-printer-search]");
  const found = (count: number) => ({ state: "found", count }) as const;

  it("with no printers found says so in the list and disables Print with that reason", () => {
    renderPanel({
      printerSearch: found(0),
      settings: { printer_name: "Remembered" },
    });
    expect(selectControl("Printer")).toHaveTextContent("No printers found");
    expect(searchLine()).toHaveTextContent("No printers found");
    expect(printButton()).toBeDisabled();
    expect(printButton()).toHaveAttribute("title", "No printers found");
  });

  it.each([
    [
      "searching",
      { state: "searching" } as const,
      [],
      "Looking for printers…",
      false,
    ],
    ["three found", found(3), PRINTERS, "Found 3 printers", false],
    ["one found", found(1), [printer("Studio")], "Found 1 printer", false],
    [
      "failed at once",
      { state: "failed" } as const,
      [],
      "The print service is not reachable",
      true,
    ],
    [
      "failed after a list",
      { state: "failed" } as const,
      PRINTERS,
      "The print service is not reachable",
      false,
    ],
  ])(
    "%s: tells what it found and whether Print is blocked",
    (_, search, printers, told, printBlocked) => {
      renderPanel({
        printerSearch: search,
        printers,
        settings: { printer_name: "Studio" },
      });
      expect(searchLine()).toHaveTextContent(told);
      expect(refresh()).toHaveTextContent(
        search.state === "searching" ? "Refreshing…" : "Refresh",
      );
      expect(refresh().hasAttribute("disabled")).toBe(
        search.state === "searching",
      );
      expect(printButton().hasAttribute("disabled")).toBe(printBlocked);
    },
  );
});

describe("printer list", () => {
  it("lists Ready by name alone, others with their status, and refuses a paused printer", () => {
    const panel = renderPanel({ printers: PRINTERS });
    const labels = [
      optionByLabel("Printer", "Select Printer"),
      optionByLabel("Printer", "Studio"),
      optionByLabel("Printer", "Office (Paused)"),
      optionByLabel("Printer", "Lab (Idle)"),
    ];
    expect(
      labels.map((option) => option.getAttribute("aria-disabled")),
    ).toEqual([null, null, "true", null]);
    fireEvent.mouseDown(labels[2]);
    expect(panel.updates).toHaveLength(0);
    choose("Printer", "Lab (Idle)");
    expect(panel.state.record.printer_name).toBe("Lab");
  });

  it("writes only the printer and carries every other field through", () => {
    const panel = renderPanel({
      printers: PRINTERS,
      settings: { printer_icc_path: "/p.icc" },
    });
    const before = panel.state.record;
    choose("Printer", "Studio");
    expect(panel.state.record).toEqual({ ...before, printer_name: "Studio" });
  });

  it("shows a stored printer with a disabled status as chosen and keeps Print enabled", () => {
    renderPanel({ printers: PRINTERS, settings: { printer_name: "Office" } });
    expect(selectControl("Printer")).toHaveTextContent("Office (Paused)");
    expect(printButton()).toBeEnabled();
  });

  it("shows the placeholder for a stored printer that is no longer listed", () => {
    const panel = renderPanel({
      printers: PRINTERS,
      settings: { printer_name: "Gone" },
    });
    expect(selectControl("Printer")).toHaveTextContent("Select Printer");
    expect(panel.state.record.printer_name).toBe("Gone");
    expect(printButton()).toBeEnabled();
  });

  it('"Select Printer" empties the printer, disables Preferences and Print, and asks nothing', async () => {
    const panel = renderPanel({
      printers: PRINTERS,
      settings: { printer_name: "Studio" },
    });
    choose("Printer", "Select Printer");
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(panel.state.record.printer_name).toBe("");
    expect(preferences()).toBeDisabled();
    expect(preferences()).toHaveAttribute("title", "Select a printer first");
    expect(printButton()).toBeDisabled();
    expect(test.fake.invoke).not.toHaveBeenCalled();
  });

  it("Refresh asks the home page for the list", () => {
    const panel = renderPanel();
    const refresh = screen.getByRole("button", { name: /Refresh/ });
    expect(refresh).toHaveAttribute("title", "Refresh printer list");
    fireEvent.click(refresh);
    expect(panel.onRefreshPrinters).toHaveBeenCalledOnce();
    expect(panel.onRefreshPrinters).toHaveBeenCalledWith();
  });

  it("Preferences opens the printer's own dialog and a failure shows and logs nothing", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    test.fake.invoke.mockImplementation((command: string) =>
      command === "open_printer_settings"
        ? Promise.reject("Failed to open printer preferences: no tool")
        : new Promise(() => {}),
    );
    renderPanel({ printers: PRINTERS, settings: { printer_name: "Studio" } });
    expect(preferences()).toHaveAttribute("title", "Open printer preferences");
    fireEvent.click(preferences());
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(test.fake.invoke).toHaveBeenCalledWith("open_printer_settings", {
      printerName: "Studio",
    });
    expect(error).not.toHaveBeenCalled();
    expect(warn).not.toHaveBeenCalled();
  });
});

describe("Print button", () => {
  it.each([
    [
      "no photo",
      null,
      "Studio",
      false,
      true,
      "Please select a photo first",
      "Print",
    ],
    [
      "no photo and no printer",
      null,
      "",
      false,
      true,
      "Please select a photo first",
      "Print",
    ],
    [
      "no printer",
      PHOTO,
      "",
      false,
      true,
      "Please select a printer first",
      "Print",
    ],
    [
      "no printer while printing",
      PHOTO,
      "",
      true,
      true,
      "Please select a printer first",
      "Printing...",
    ],
    [
      "printing",
      PHOTO,
      "Studio",
      true,
      true,
      "Printing in progress...",
      "Printing...",
    ],
    [
      "ready",
      PHOTO,
      "Studio",
      false,
      false,
      "Print the selected photo",
      "Print",
    ],
  ])(
    "%s",
    (_, selectedPhoto, printer_name, isPrinting, disabled, title, text) => {
      renderPanel({ selectedPhoto, isPrinting, settings: { printer_name } });
      const button = screen.getByTitle(title);
      expect(button).toHaveTextContent(
        new RegExp(`^${text.replace(/\./g, "\\.")}$`),
      );
      expect(button).toHaveProperty("disabled", disabled);
    },
  );

  it("calls the home page's print handler", () => {
    const panel = renderPanel({ settings: { printer_name: "Studio" } });
    expect(screen.queryByRole("alert")).toBeNull();
    fireEvent.click(printButton());
    expect(panel.onPrintClick).toHaveBeenCalledOnce();
    expect(panel.onPrintClick).toHaveBeenCalledWith();
  });

  it("says why Print will be refused and still lets it be pressed for the reason", () => {
    const reason = "Mat Width is too large for the selected Frame Size";
    const panel = renderPanel({
      settings: { printer_name: "Studio" },
      printRefusal: reason,
    });
    expect(screen.getByRole("alert")).toHaveTextContent(reason);
    fireEvent.click(printButton());
    expect(panel.onPrintClick).toHaveBeenCalledOnce();
  });
});

describe("orientation buttons", () => {
  it("Landscape on Letter turns the paper, keeps its name and tells the home page", () => {
    const panel = renderPanel();
    fireEvent.click(screen.getByRole("button", { name: "Landscape" }));
    expect(panel.state.record).toMatchObject({
      orientation: "Landscape",
      paper_width_mm: 279.4,
      paper_height_mm: 215.9,
    });
    expect(selectControl("Paper Size")).toHaveTextContent('8.5×11" (Letter)');
    expect(panel.onOrientationChange).toHaveBeenCalledWith("Landscape");
    expect(screen.getByRole("button", { name: "Landscape" })).toHaveAttribute(
      "aria-pressed",
      "true",
    );
  });

  it.each([
    ["Portrait", 300, 200, 200, 300],
    ["Portrait", 200, 300, 200, 300],
    ["Landscape", 200, 300, 300, 200],
    ["Landscape", 300, 200, 300, 200],
  ] as const)(
    "%s on %s × %s gives %s × %s",
    (button, width, height, newWidth, newHeight) => {
      const panel = renderPanel({
        settings: { paper_width_mm: width, paper_height_mm: height },
      });
      fireEvent.click(screen.getByRole("button", { name: button }));
      expect(panel.state.record).toMatchObject({
        orientation: button,
        paper_width_mm: newWidth,
        paper_height_mm: newHeight,
      });
      expect(panel.onOrientationChange).toHaveBeenCalledWith(button);
    },
  );
});

describe("brightness compensation", () => {
  const slider = () =>
    screen.getByRole("slider", { name: "Brightness Compensation" });

  it("shows 15 % for a record without the field", () => {
    renderPanel({ settings: { print_brightness_compensation: undefined } });
    expect(slider()).toHaveValue("15");
    expect(
      within(section("Brightness Compensation")).getByText("15%"),
    ).toBeInTheDocument();
  });

  it("writes each step from 0 to 50 as an integer", () => {
    const panel = renderPanel();
    const written = [0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50].map((value) => {
      fireEvent.change(slider(), { target: { value: String(value) } });
      return panel.state.record.print_brightness_compensation;
    });
    expect(written).toEqual([0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50]);
    expect(
      within(section("Brightness Compensation")).getByText("50%"),
    ).toBeInTheDocument();
  });

  it("explains itself in the help icon's tooltip", () => {
    renderPanel();
    expect(
      screen.getByTitle(
        "Compensate for screen-to-print brightness difference. Increase if prints appear dark. Recommended: 15%",
      ),
    ).toBeInTheDocument();
  });
});
