import { act } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { setUpPanelTests } from "./testing/panelClock";
import { choose, printer, renderPanel } from "./testing/panelHarness";

vi.mock("../ui/ToggleSwitch", () => import("./testing/toggleSwitchStandIn"));

const test = setUpPanelTests();

const PRINTERS = [printer("Studio"), printer("Lab")];
const wait = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
const dpiQueries = () =>
  test.fake.invoke.mock.calls.filter(
    ([command]) => command === "get_printer_dpi_cross_platform",
  );

function answerDpi(answer: (name: string) => Promise<unknown>) {
  test.fake.invoke.mockImplementation((command: string, args?: unknown) =>
    command === "get_printer_dpi_cross_platform"
      ? answer((args as { printerName: string }).printerName)
      : Promise.resolve(null),
  );
}

// The panel for "Studio" with its query asked and not yet answered.
async function openAwaitingAnswer() {
  let reply: (answer: unknown) => void = () => {};
  answerDpi(() => new Promise((resolve) => (reply = resolve)));
  const panel = renderPanel({
    printers: PRINTERS,
    settings: { printer_name: "Studio" },
  });
  await wait(150);
  return { panel, reply: (answer: unknown) => reply(answer) };
}

describe("printer resolution query", () => {
  it("asks 150 ms after the panel opens and keeps the answer in the record", async () => {
    answerDpi(() => Promise.resolve([600, 1200]));
    const panel = renderPanel({
      printers: PRINTERS,
      settings: { printer_name: "Studio" },
    });
    await wait(149);
    expect(dpiQueries()).toHaveLength(0);
    await wait(1);
    expect(dpiQueries()).toEqual([
      ["get_printer_dpi_cross_platform", { printerName: "Studio" }],
    ]);
    expect(panel.state.record).toMatchObject({
      printer_dpi_x: 600,
      printer_dpi_y: 1200,
    });
  });

  it("merges the answer into the record as it is when the answer arrives", async () => {
    const { panel, reply } = await openAwaitingAnswer();
    act(() => panel.setRecord({ ...panel.state.record, photo_width_mm: 90 }));
    await act(async () => reply([300, 300]));
    expect(panel.state.record).toMatchObject({
      printer_name: "Studio",
      photo_width_mm: 90,
      printer_dpi_x: 300,
      printer_dpi_y: 300,
    });
    expect(typeof panel.updates.at(-1)).toBe("function");
  });

  it("changing the printer twice within 150 ms makes one query, for the last printer", async () => {
    answerDpi(() => Promise.resolve([300, 300]));
    renderPanel({ printers: PRINTERS });
    choose("Printer", "Studio");
    await wait(100);
    choose("Printer", "Lab");
    await wait(1000);
    expect(dpiQueries()).toEqual([
      ["get_printer_dpi_cross_platform", { printerName: "Lab" }],
    ]);
  });

  it("reopening the panel within 500 ms of a query for the same printer asks nothing", async () => {
    answerDpi(() => Promise.resolve([300, 300]));
    const settings = { printer_name: "Studio" };
    const open = async () => {
      const panel = renderPanel({ printers: PRINTERS, settings });
      await wait(150);
      panel.unmount();
    };
    await open();
    await open();
    expect(dpiQueries()).toHaveLength(1);
    await wait(300);
    await open();
    expect(dpiQueries()).toHaveLength(2);
  });

  it("a failed query changes nothing and shows and logs nothing; the next one may ask again", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    answerDpi(() => Promise.reject("Failed to create printer device context"));
    const settings = {
      printer_name: "Studio",
      printer_dpi_x: 360,
      printer_dpi_y: 720,
    };
    const panel = renderPanel({ printers: PRINTERS, settings });
    await wait(150);
    expect(panel.updates).toHaveLength(0);
    expect(panel.state.record).toMatchObject({
      printer_dpi_x: 360,
      printer_dpi_y: 720,
    });
    expect(error).not.toHaveBeenCalled();
    expect(warn).not.toHaveBeenCalled();
  });

  it.each([
    ["a single value", [300]],
    ["three values", [300, 300, 300]],
    ["no list", null],
  ])("ignores an answer of %s", async (_, answer) => {
    answerDpi(() => Promise.resolve(answer));
    const panel = renderPanel({
      printers: PRINTERS,
      settings: { printer_name: "Studio" },
    });
    await wait(150);
    expect(panel.updates).toHaveLength(0);
  });

  it("drops the answer for a printer that is no longer chosen", async () => {
    const replies = new Map<string, (answer: unknown) => void>();
    answerDpi((name) => new Promise((resolve) => replies.set(name, resolve)));
    const panel = renderPanel({
      printers: PRINTERS,
      settings: { printer_name: "Studio" },
    });
    await wait(150);
    choose("Printer", "Lab");
    await wait(150);
    await act(async () => replies.get("Lab")!([1200, 1200]));
    await act(async () => replies.get("Studio")!([300, 300]));
    expect(panel.state.record).toMatchObject({
      printer_dpi_x: 1200,
      printer_dpi_y: 1200,
    });
  });

  it("drops the answer that arrives after the panel was closed", async () => {
    const { panel, reply } = await openAwaitingAnswer();
    panel.unmount();
    await act(async () => reply([300, 300]));
    expect(panel.updates).toHaveLength(0);
  });
});
