import { act, fireEvent, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { PATH_SETTLE_MS } from "./IccPathField";
import { setUpPanelTests } from "./testing/panelClock";
import { renderPanel } from "./testing/panelHarness";

vi.mock("../ui/ToggleSwitch", () => import("./testing/toggleSwitchStandIn"));

const test = setUpPanelTests();

const toggle = () =>
  screen.getByRole("checkbox", { name: "Use Custom ICC Profile" });
const pathField = () =>
  screen.queryByPlaceholderText("Enter ICC profile path") as HTMLInputElement;
const browse = () => screen.getByTitle("Browse and select ICC profile file");

function answerDialog(answer: () => Promise<unknown>) {
  test.fake.invoke.mockImplementation((command: string) =>
    command === "select_icc_file" ? answer() : Promise.resolve(null),
  );
}

describe("ICC profile", () => {
  it.each([
    ["a path", "/profiles/lab.icc", true],
    ["an empty path", "", false],
    ["no path", undefined, false],
  ])("starts switched on only with %s", (_, printer_icc_path, on) => {
    renderPanel({ settings: { printer_icc_path } });
    expect(toggle()).toHaveProperty("checked", on);
    expect(pathField() !== null).toBe(on);
  });

  it("shows the record's path in the field", () => {
    renderPanel({ settings: { printer_icc_path: "/profiles/lab.icc" } });
    expect(pathField().value).toBe("/profiles/lab.icc");
  });

  it("turning it on only shows the path row", () => {
    const panel = renderPanel();
    fireEvent.click(toggle());
    expect(pathField().value).toBe("");
    expect(panel.updates).toHaveLength(0);
  });

  it("turning it off and on again shows an empty field and leaves the path absent", () => {
    const panel = renderPanel({
      settings: { printer_icc_path: "/profiles/lab.icc" },
    });
    fireEvent.click(toggle());
    expect(pathField()).toBeNull();
    expect(panel.state.record).not.toHaveProperty("printer_icc_path");
    fireEvent.click(toggle());
    expect(pathField().value).toBe("");
    expect(panel.state.record).not.toHaveProperty("printer_icc_path");
  });

  it("typing writes the path once it settles and emptying the field removes it", () => {
    const panel = renderPanel({ settings: { printer_icc_path: "/a.icc" } });
    fireEvent.change(pathField(), { target: { value: "/b.icm" } });
    act(() => vi.advanceTimersByTime(PATH_SETTLE_MS));
    expect(panel.state.record.printer_icc_path).toBe("/b.icm");
    fireEvent.change(pathField(), { target: { value: "" } });
    act(() => vi.advanceTimersByTime(PATH_SETTLE_MS));
    expect(panel.state.record).not.toHaveProperty("printer_icc_path");
  });

  it("keys change only the field, and leaving the field gives Print the whole text at once", () => {
    const panel = renderPanel({ settings: { printer_icc_path: "/a.icc" } });
    const typed = "/usr/share/color/icc/ghostscript/default_cmyk.icc";
    for (let end = 1; end <= typed.length; end++) {
      fireEvent.change(pathField(), { target: { value: typed.slice(0, end) } });
      act(() => vi.advanceTimersByTime(PATH_SETTLE_MS - 1));
    }
    expect(panel.updates).toHaveLength(0);
    expect(pathField().value).toBe(typed);
    fireEvent.blur(pathField());
    expect(panel.state.record.printer_icc_path).toBe(typed);
    expect(panel.updates).toHaveLength(1);
    act(() => vi.advanceTimersByTime(PATH_SETTLE_MS));
    expect(panel.updates).toHaveLength(1);
  });

  it("a key typed while the settled text comes back into the panel is kept", () => {
    const panel = renderPanel({ settings: { printer_icc_path: "/a.icc" } });
    fireEvent.change(pathField(), { target: { value: "/profiles/cmyk." } });
    act(() => {
      vi.advanceTimersByTime(PATH_SETTLE_MS);
      fireEvent.change(pathField(), { target: { value: "/profiles/cmyk.i" } });
    });
    expect(pathField().value).toBe("/profiles/cmyk.i");
    fireEvent.blur(pathField());
    expect(panel.state.record.printer_icc_path).toBe("/profiles/cmyk.i");
  });

  it.each([
    ["before the typing settles", 0],
    ["as the typing settles", PATH_SETTLE_MS],
  ])("Print pressed %s prints the text the field shows", (_, afterMs) => {
    const panel = renderPanel({
      settings: { printer_icc_path: "/a.icc", printer_name: "Lab" },
    });
    fireEvent.change(pathField(), { target: { value: "/profiles/half" } });
    fireEvent.change(pathField(), { target: { value: "/profiles/whole.icc" } });
    // One act: what the settling schedules has not been drawn when the click comes.
    act(() => {
      vi.advanceTimersByTime(afterMs);
      fireEvent.click(screen.getByRole("button", { name: /^Print/ }));
    });
    expect(panel.printed.map((record) => record.printer_icc_path)).toEqual([
      "/profiles/whole.icc",
    ]);
  });

  it("a path typed and then switched off is gone, and no late write brings it back", () => {
    const panel = renderPanel({ settings: { printer_icc_path: "/a.icc" } });
    fireEvent.change(pathField(), { target: { value: "/typed.icc" } });
    fireEvent.blur(pathField());
    fireEvent.click(toggle());
    act(() => vi.advanceTimersByTime(PATH_SETTLE_MS * 2));
    expect(panel.state.record).not.toHaveProperty("printer_icc_path");
  });

  it("shows the end of a long path, the file name, while it is not edited", () => {
    const long = `/home/user/${"profiles/".repeat(12)}studio.icc`;
    renderPanel({ settings: { printer_icc_path: long } });
    const field = pathField();
    Object.defineProperty(field, "scrollWidth", { value: 900 });
    fireEvent.focus(field);
    field.scrollLeft = 0;
    fireEvent.blur(field);
    expect(field.scrollLeft).toBe(900);
  });

  it("the browse button writes the chosen file", async () => {
    answerDialog(() => Promise.resolve("/home/u/printer.icc"));
    const panel = renderPanel();
    fireEvent.click(toggle());
    await act(async () => fireEvent.click(browse()));
    expect(test.fake.invoke).toHaveBeenCalledWith("select_icc_file", undefined);
    expect(panel.state.record.printer_icc_path).toBe("/home/u/printer.icc");
    expect(pathField().value).toBe("/home/u/printer.icc");
  });

  it.each([
    ["a cancelled dialog", () => Promise.resolve(null)],
    ["an empty path", () => Promise.resolve("")],
    ["a failure", () => Promise.reject("dialog failed")],
  ])("%s changes nothing and shows and logs nothing", async (_, answer) => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    answerDialog(answer);
    const panel = renderPanel({ settings: { printer_icc_path: "/kept.icc" } });
    await act(async () => fireEvent.click(browse()));
    expect(panel.updates).toHaveLength(0);
    expect(panel.state.record.printer_icc_path).toBe("/kept.icc");
    expect(error).not.toHaveBeenCalled();
  });

  it("the chosen file joins changes made while the dialog was open", async () => {
    let reply: (path: unknown) => void = () => {};
    answerDialog(() => new Promise((resolve) => (reply = resolve)));
    const panel = renderPanel({ settings: { printer_icc_path: "/old.icc" } });
    fireEvent.click(browse());
    act(() =>
      panel.setRecord({
        ...panel.state.record,
        printer_dpi_x: 600,
        printer_dpi_y: 600,
      }),
    );
    await act(async () => reply("/new.icc"));
    expect(panel.state.record).toMatchObject({
      printer_icc_path: "/new.icc",
      printer_dpi_x: 600,
      printer_dpi_y: 600,
    });
  });
});
