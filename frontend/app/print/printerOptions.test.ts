import { describe, expect, it } from "vitest";
import { printerOptions } from "./printerOptions";
import type { PrinterInfo } from "./printSettings";

const printer = (name: string, status: string): PrinterInfo => ({
  name,
  status,
  is_default: false,
  driver_name: "",
  port_name: "",
  location: "",
  comment: "",
});

describe("printerOptions", () => {
  it("starts with the entry that clears the choice", () => {
    expect(printerOptions([])).toEqual([
      { value: "", label: "Select Printer" },
    ]);
  });

  it.each([
    ["Ready", "Studio", false],
    ["", "Studio", false],
    ["Idle", "Studio (Idle)", false],
    ["Printing", "Studio (Printing)", false],
    ["Unknown", "Studio (Unknown)", false],
    ["Offline", "Studio (Offline)", true],
    ["Error", "Studio (Error)", true],
    ["Not Available", "Studio (Not Available)", true],
    ["Paused", "Studio (Paused)", true],
  ])("status %j is listed as %j, disabled: %s", (status, label, disabled) => {
    const [, option] = printerOptions([printer("Studio", status)]);
    expect(option).toEqual({ value: "Studio", label, disabled });
  });

  it("keeps the printers' order", () => {
    const names = printerOptions([
      printer("B", "Ready"),
      printer("A", "Ready"),
    ]).map((option) => option.value);
    expect(names).toEqual(["", "B", "A"]);
  });
});
