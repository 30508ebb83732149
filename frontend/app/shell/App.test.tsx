import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ComponentType } from "react";
import { HOME_PAGE_MARK, READY_REPORT_MARK } from "./startup";

// The image runtime's load belongs to the image engine and its own tests; here it settles at once
// unless a test holds it back.
const runtime = vi.hoisted(() => ({ load: () => Promise.resolve() }));
vi.mock("../imaging/imageLibrary", () => ({
  ensureImageLibraryLoaded: () => runtime.load(),
  loadImageLibrary: () => runtime.load(),
}));

// The page itself has its own tests; here it only has to appear once the gate opens.
vi.mock("./HomePage", () => ({ HomePage: () => <main /> }));

type Handler = (args?: Record<string, unknown>) => Promise<unknown>;

interface Runtime {
  resolve: () => void;
  reject: (error: Error) => void;
}

let calls: { command: string; args?: Record<string, unknown>; at: number }[];
let handlers: Record<string, Handler>;

function installBridge() {
  const fake = {
    invoke: (command: string, args?: Record<string, unknown>) => {
      calls.push({ command, args, at: Date.now() });
      return (handlers[command] ?? (() => Promise.resolve(null)))(args);
    },
    listen: () => Promise.resolve(() => {}),
    window: {},
  };
  Object.defineProperty(window, "__velmora", {
    value: fake,
    configurable: true,
  });
}

// Module state lives once per page load: every test loads the modules afresh.
async function loadApp(): Promise<ComponentType> {
  vi.resetModules();
  return (await import("./App")).App;
}

const commands = () => calls.map((call) => call.command);
const settle = () => act(() => vi.advanceTimersByTimeAsync(0));

beforeEach(() => {
  vi.useFakeTimers();
  runtime.load = () => Promise.resolve();
  calls = [];
  handlers = {};
  installBridge();
  vi.spyOn(console, "warn").mockImplementation(() => {});
  vi.spyOn(console, "error").mockImplementation(() => {});
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  delete (window as { __velmora?: unknown }).__velmora;
});

describe("App start-up", () => {
  it("renders nothing until the jobs settle, then reports ready 300 ms later, once", async () => {
    let finishDatabase: () => void = () => {};
    handlers.init_photo_database = () =>
      new Promise((resolve) => (finishDatabase = () => resolve(null)));
    const mark = vi.spyOn(performance, "mark");
    const App = await loadApp();
    const { container } = render(<App />);
    await settle();
    expect(container).toBeEmptyDOMElement();
    expect(commands()).toEqual(["get_debug_info", "init_photo_database"]);

    await act(() => vi.advanceTimersByTimeAsync(1000));
    finishDatabase();
    await settle();
    expect(container.querySelector("main")).not.toBeNull();
    const readyAt = Date.now();

    await act(() => vi.advanceTimersByTimeAsync(299));
    expect(commands()).not.toContain("set_complete");
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(calls.filter((c) => c.command === "set_complete")).toEqual([
      {
        command: "set_complete",
        args: { task: "frontend" },
        at: readyAt + 300,
      },
    ]);
    expect(mark.mock.calls).toEqual([[HOME_PAGE_MARK], [READY_REPORT_MARK]]);

    render(<App />);
    await act(() => vi.advanceTimersByTimeAsync(10000));
    expect(commands().filter((c) => c === "set_complete")).toHaveLength(1);
    expect(commands().filter((c) => c === "init_photo_database")).toHaveLength(
      1,
    );
    expect(
      mark.mock.calls.filter(([name]) => name === READY_REPORT_MARK),
    ).toHaveLength(1);
  });

  it("still renders after a failed database start-up and reports 5000 ms later", async () => {
    handlers.init_photo_database = () =>
      Promise.reject("Failed to initialize database");
    const App = await loadApp();
    const { container } = render(<App />);
    await settle();
    expect(container.querySelector("main")).not.toBeNull();
    expect(console.error).toHaveBeenCalledWith(
      "App: Failed to initialize photo database:",
      "Failed to initialize database",
    );
    await act(() => vi.advanceTimersByTimeAsync(4999));
    expect(commands()).not.toContain("set_complete");
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(commands()).toContain("set_complete");
  });

  it.each([
    ["loads", (finish: Runtime) => finish.resolve()],
    ["fails", (finish: Runtime) => finish.reject(new Error("no wasm"))],
  ])(
    "shows the home page while the image runtime loads, and reports once it %s",
    async (_, settleRuntime) => {
      let finish: Runtime = { resolve: () => {}, reject: () => {} };
      const load = new Promise<void>(
        (resolve, reject) => (finish = { resolve, reject }),
      );
      runtime.load = () => load;
      const App = await loadApp();
      const { container } = render(<App />);
      await settle();
      expect(container.querySelector("main")).not.toBeNull();

      await act(() => vi.advanceTimersByTimeAsync(3000));
      expect(commands()).not.toContain("set_complete");
      settleRuntime(finish);
      await settle();
      await act(() => vi.advanceTimersByTimeAsync(299));
      expect(commands()).not.toContain("set_complete");
      await act(() => vi.advanceTimersByTimeAsync(1));
      expect(commands().filter((c) => c === "set_complete")).toHaveLength(1);
      expect(container.querySelector("main")).not.toBeNull();
    },
  );

  it("calls init_photo_database after a failed get_debug_info", async () => {
    handlers.get_debug_info = () => Promise.reject("no folders");
    const App = await loadApp();
    render(<App />);
    await settle();
    expect(commands()).toEqual(["get_debug_info", "init_photo_database"]);
    expect(console.warn).toHaveBeenCalledWith(
      "App: Failed to get debug info:",
      "no folders",
    );
  });

  it("does not repeat a rejected readiness report", async () => {
    handlers.set_complete = () => Promise.reject("Invalid task: frontend");
    const App = await loadApp();
    render(<App />);
    await settle();
    await act(() => vi.advanceTimersByTimeAsync(20000));
    expect(commands().filter((c) => c === "set_complete")).toHaveLength(1);
    expect(console.warn).toHaveBeenCalledWith(
      "Failed to signal startup completion:",
      "Invalid task: frontend",
    );
  });

  it("cancels context menus and text selection on the whole page", async () => {
    const App = await loadApp();
    render(<App />);
    await settle();
    for (const type of ["contextmenu", "selectstart"]) {
      const event = new Event(type, { bubbles: true, cancelable: true });
      document.body.dispatchEvent(event);
      expect(event.defaultPrevented).toBe(true);
    }
  });
});

describe("ErrorBoundary", () => {
  async function renderFailing(error: unknown) {
    vi.resetModules();
    const { ErrorBoundary } = await import("./ErrorBoundary");
    let fail = true;
    function Child() {
      if (fail) throw error;
      return <p>recovered</p>;
    }
    render(
      <ErrorBoundary>
        <Child />
      </ErrorBoundary>,
    );
    return { recover: () => (fail = false) };
  }

  it.each([
    [new Error("Canvas exploded"), "Canvas exploded"],
    [new Error(""), "An unexpected error occurred. Please try again."],
    ["a thrown text", "An unexpected error occurred. Please try again."],
  ])("shows the error screen for %o", async (error, message) => {
    await renderFailing(error);
    expect(screen.getByText("Something went wrong")).toBeInTheDocument();
    expect(screen.getByText(message)).toBeInTheDocument();
  });

  it("Try again renders the children afresh", async () => {
    const { recover } = await renderFailing(new Error("once"));
    recover();
    fireEvent.click(screen.getByText("Try again"));
    expect(screen.getByText("recovered")).toBeInTheDocument();
  });

  it("Exit closes the main window, and the page's window when that fails", async () => {
    await renderFailing(new Error("boom"));
    const close = vi.spyOn(window, "close").mockImplementation(() => {});
    fireEvent.click(screen.getByText("Exit"));
    await settle();
    expect(commands()).toEqual(["close_window"]);
    expect(close).not.toHaveBeenCalled();

    handlers.close_window = () => Promise.reject("Main window not found");
    fireEvent.click(screen.getByText("Exit"));
    await settle();
    expect(console.error).toHaveBeenCalledWith(
      "Failed to close application:",
      "Main window not found",
    );
    expect(close).toHaveBeenCalledOnce();
  });
});
