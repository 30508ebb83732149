import { beforeAll, describe, expect, it } from "vitest";
import { blockContextMenuAndSelection } from "./pageGuards";

beforeAll(() => {
  blockContextMenuAndSelection();
  // A second call adds nothing.
  blockContextMenuAndSelection();
  document.body.innerHTML = `
    <p id="text">Page text</p>
    <button id="button">Print</button>
    <input id="input" value="12" />
    <input id="number" type="number" value="12.5" />
    <textarea id="area">notes</textarea>
    <div id="editable" contenteditable="true"><span id="inside">typed</span></div>
    <div contenteditable="true"><span id="frozen" contenteditable="false">fixed</span></div>
  `;
});

const byId = (id: string) => document.getElementById(id)!;

// Whether the event's default action was prevented.
function isBlocked(type: string, target: EventTarget): boolean {
  const event = new Event(type, { bubbles: true, cancelable: true });
  target.dispatchEvent(event);
  return event.defaultPrevented;
}

describe("the page's selection and context menu block", () => {
  it.each<[string, boolean, () => EventTarget]>([
    ["page text", true, () => byId("text").firstChild!],
    ["a button", true, () => byId("button")],
    ["a text field", false, () => byId("input")],
    ["a number field", false, () => byId("number")],
    ["a text area", false, () => byId("area")],
    ["editable content", false, () => byId("editable")],
    ["text inside editable content", false, () => byId("inside").firstChild!],
    ["content made not editable", true, () => byId("frozen")],
  ])("selecting %s is blocked: %s", (_, blocked, target) => {
    expect(isBlocked("selectstart", target())).toBe(blocked);
  });

  it.each([["text"], ["input"], ["editable"]])(
    "blocks the context menu over #%s",
    (id) => {
      expect(isBlocked("contextmenu", byId(id))).toBe(true);
    },
  );
});
