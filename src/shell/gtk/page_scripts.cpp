/*
 * Holds the two JavaScript texts that run inside the pages. In the first, invoke turns a command
 * and its arguments into JSON, send passes it to the message handler or, when it is long, through
 * the scheme, and the flags of the reply decide whether the payload is fetched, thrown, parsed or
 * returned as it is. listen registers with the shell first and then files the callback in a
 * page-side map, which __velmora_dispatch walks when the application sends an event. The second
 * script calls the first one's invoke, so the bridge must be in place before a link is clicked.
 */
#include "shell/gtk/page_scripts.h"

namespace velmora::shell::gtk {

// The opening guard keeps a second run from adding every listener twice. A text of 262144 UTF-16
// units still goes as a message, one of 262145 is posted. A named payload is fetched before the ok
// flag is tested, so a large error is thrown as its text, not its name. Dispatch walks a copy of
// the callbacks, so one may unsubscribe meanwhile, and one that throws does not stop the rest. In
// a window 800 wide, x from 0 to 4 is "w" and from 795 "e"; with y at 2, x at 798 gives "ne".
// Moving 2 across and 2 down makes 4 and starts a drag; 3 straight does not.
const std::string_view kBridgeScript = R"js((() => {
  if (window.__velmora) return;
  const handler = window.webkit.messageHandlers.velmora;
  // Texts longer than this cross through the application's scheme rather than as script
  // messages, which do not carry texts of several megabytes safely: a call's text is posted and
  // its message names it, an answer's envelope names the text to fetch.
  const LARGE_TEXT = 1 << 18;
  const schemeText = async (path, init) => {
    const response = await fetch(path, init).catch(() => null);
    if (!response || !response.ok) throw "the application could not be reached";
    return response.text();
  };
  const send = async (text) => {
    if (text.length <= LARGE_TEXT) return handler.postMessage(text);
    const name = crypto.randomUUID();
    await schemeText("/call-text/" + name, { method: "POST", body: text });
    return handler.postMessage(JSON.stringify({ posted: name }));
  };
  // `postedArgs` names texts posted to the scheme beforehand that stand as arguments, by name:
  // a worker's large text reaches its command without passing through the page.
  const invoke = async (cmd, args, postedArgs) => {
    const call = { cmd, args: args === undefined ? {} : args };
    if (postedArgs !== undefined) call.postedArgs = postedArgs;
    const reply = await send(JSON.stringify(call));
    const payload = reply[3] ? await schemeText("/answer-text/" + reply[1]) : reply[1];
    if (!reply[0]) throw payload;
    return reply[2] ? JSON.parse(payload) : payload;
  };
  const listeners = new Map();
  let nextId = 1;
  const listen = async (event, callback) => {
    await invoke("shell:listen", { event });
    const id = nextId++;
    if (!listeners.has(event)) listeners.set(event, new Map());
    listeners.get(event).set(id, callback);
    return () => listeners.get(event)?.delete(id);
  };
  Object.defineProperty(window, "__velmora_dispatch", {
    value: (event, payload) => {
      for (const callback of [...(listeners.get(event)?.values() ?? [])]) {
        try { callback({ event, payload }); } catch (error) { console.error("velmora event:", error); }
      }
    },
  });
  const win = {
    isMaximized: () => invoke("shell:is_maximized"),
    toggleMaximize: () => invoke("shell:toggle_maximize"),
    startDragging: () => invoke("shell:start_dragging"),
    onResized: (callback) => listen("shell:resized", callback),
  };
  const dragDrop = {
    onEnter: (callback) => listen("drag-enter", callback),
    onOver: (callback) => listen("drag-over", callback),
    onLeave: (callback) => listen("drag-leave", callback),
    onDrop: (callback) => listen("drag-drop", callback),
  };
  Object.defineProperty(window, "__velmora", { value: Object.freeze({ invoke, listen, window: win, dragDrop }) });

  const EDGE = 5;
  const edgeAt = (x, y) => {
    if (!window.__velmora_resizable) return "";
    const w = window.innerWidth, h = window.innerHeight;
    return (y < EDGE ? "n" : y >= h - EDGE ? "s" : "") + (x < EDGE ? "w" : x >= w - EDGE ? "e" : "");
  };
  const cursors = { n: "ns-resize", s: "ns-resize", e: "ew-resize", w: "ew-resize",
                    ne: "nesw-resize", sw: "nesw-resize", nw: "nwse-resize", se: "nwse-resize" };
  let edgeCursor = false;
  // A press on the title bar starts the window's move once the pointer moves with the button held,
  // so that a plain click or a double click stays a click for the page.
  let pressedOnBar = null;
  document.addEventListener("mousemove", (e) => {
    if (pressedOnBar && (e.buttons & 1) &&
        Math.abs(e.screenX - pressedOnBar.x) + Math.abs(e.screenY - pressedOnBar.y) > 3) {
      pressedOnBar = null;
      win.startDragging().catch(() => {});
      return;
    }
    const edge = edgeAt(e.clientX, e.clientY);
    if (edge) {
      document.documentElement.style.cursor = cursors[edge];
      edgeCursor = true;
    } else if (edgeCursor) {
      document.documentElement.style.cursor = "";
      edgeCursor = false;
    }
  }, true);
  document.addEventListener("mousedown", (e) => {
    if (e.button !== 0) return;
    const edge = edgeAt(e.clientX, e.clientY);
    if (edge) {
      e.preventDefault();
      invoke("shell:start_resize", { edge }).catch(() => {});
      return;
    }
    const region = e.target instanceof Element ? e.target.closest("[data-velmora-drag-region]") : null;
    if (!region || e.target.closest("button, a, input, select, textarea, .velmora-no-drag")) return;
    e.preventDefault();
    if (e.detail === 2) {
      pressedOnBar = null;
      win.toggleMaximize().catch(() => {});
    } else {
      pressedOnBar = { x: e.screenX, y: e.screenY };
    }
  }, true);
  document.addEventListener("mouseup", () => { pressedOnBar = null; }, true);
})();)js";

// Listens in the bubbling phase on the window, so the page's own handlers run first and can keep a
// click by preventing its default. composedPath also finds an anchor inside an open shadow root. A
// mailto: address has the origin "null", so it passes the origin test and is then accepted by its
// scheme. Clicks that return early keep their default action and reach the navigation policy if
// they navigate. Preventing the default before the invoke keeps the same click from also reaching
// that policy, which could open the link a second time.
const std::string_view kLinkClickScript = R"js((() => {
  window.addEventListener("click", (e) => {
    if (e.defaultPrevented || e.button !== 0 || e.metaKey || e.altKey) return;
    const anchor = e.composedPath().find((node) => node instanceof Element && node.tagName === "A");
    if (!anchor || !anchor.hasAttribute("href")) return;
    if (anchor.target !== "_blank" && !e.ctrlKey && !e.shiftKey) return;
    let url;
    try { url = new URL(anchor.href, document.baseURI); } catch { return; }
    if (url.origin === window.location.origin) return;
    if (!["http:", "https:", "mailto:", "tel:"].includes(url.protocol)) return;
    e.preventDefault();
    window.__velmora.invoke("shell:open_link", { url: url.href }).catch((error) =>
      console.error("link opener:", error));
  });
})();)js";

}  // namespace velmora::shell::gtk
