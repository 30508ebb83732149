import { describe, expect, it } from "vitest";
import {
  DEFAULT_FRAME_SIZE,
  DEFAULT_FRAME_SIZES,
  DEFAULT_MAT_BOARD,
} from "./catalogOptions";
import { toFrameSizeOption, toMatBoardOption } from "./catalogRecords";
import { frameSizeAfterChange, matBoardAfterChange } from "./catalogSelection";
import {
  customBoard,
  customFrame,
  storedFrameSize,
  storedMatBoard,
} from "./testing/catalogShell";

const PANORAMA = storedFrameSize(customFrame("Panorama", 10, 30), "c1");
const WIDER = storedFrameSize(customFrame("Panorama wide", 12, 36), "c1");
const SAGE = storedMatBoard(
  customBoard("Sage", [0.5, 1.25, 2], "#9caf88"),
  "m1",
);
const PANORAMA_OPTION = toFrameSizeOption(PANORAMA);
const SAGE_OPTION = toMatBoardOption(SAGE);

describe("frameSizeAfterChange", () => {
  it.each([
    [
      "an edit of the selected row selects it as stored",
      PANORAMA_OPTION,
      { kind: "saved", previous: PANORAMA, saved: WIDER },
      customFrame("Panorama wide", 12, 36),
    ],
    [
      "a delete of the selected row selects the default",
      PANORAMA_OPTION,
      { kind: "deleted", row: PANORAMA },
      DEFAULT_FRAME_SIZE,
    ],
    [
      "an edit of another row keeps the selection",
      DEFAULT_FRAME_SIZES[0],
      { kind: "saved", previous: PANORAMA, saved: WIDER },
      null,
    ],
    [
      "a delete of another row keeps the selection",
      DEFAULT_FRAME_SIZES[0],
      { kind: "deleted", row: PANORAMA },
      null,
    ],
  ] as const)("%s", (_, selected, change, expected) => {
    expect(frameSizeAfterChange(selected, change)).toEqual(expected);
  });
});

describe("matBoardAfterChange", () => {
  const recoloured = { ...SAGE, color: "#445544" };
  const narrowed = { ...SAGE, available_widths: [0.375, 0.75] };
  it.each([
    [
      "a new colour keeps the width",
      SAGE_OPTION,
      1.25,
      { kind: "saved", previous: SAGE, saved: recoloured },
      { board: { ...SAGE_OPTION, color: "#445544" }, width: 1.25 },
    ],
    [
      "widths without the selected one take the first",
      SAGE_OPTION,
      1.25,
      { kind: "saved", previous: SAGE, saved: narrowed },
      {
        board: { ...SAGE_OPTION, available_widths: [0.375, 0.75] },
        width: 0.375,
      },
    ],
    [
      "a delete selects the default board, keeping a width it offers",
      SAGE_OPTION,
      2,
      { kind: "deleted", row: SAGE },
      { board: DEFAULT_MAT_BOARD, width: 2 },
    ],
    [
      "a delete selects the default board's first width otherwise",
      SAGE_OPTION,
      1.75,
      { kind: "deleted", row: SAGE },
      { board: DEFAULT_MAT_BOARD, width: 0.375 },
    ],
    [
      "another board's change keeps the selection",
      DEFAULT_MAT_BOARD,
      1,
      { kind: "deleted", row: SAGE },
      null,
    ],
    [
      "no board selected stays so",
      null,
      0,
      { kind: "deleted", row: SAGE },
      null,
    ],
  ] as const)("%s", (_, selected, width, change, expected) => {
    expect(matBoardAfterChange(selected, width, change)).toEqual(expected);
  });
});
