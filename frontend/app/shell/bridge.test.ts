import { afterEach, describe, expect, it, vi } from "vitest";
import { invoke, isShellAvailable, safeInvoke } from "./bridge";

function installBridge(
  invokeImpl: (command: string, args?: unknown) => Promise<unknown>,
) {
  const fake = { invoke: vi.fn(invokeImpl), listen: vi.fn(), window: {} };
  Object.defineProperty(window, "__velmora", {
    value: fake,
    configurable: true,
  });
  return fake;
}

afterEach(() => {
  delete (window as { __velmora?: unknown }).__velmora;
  vi.restoreAllMocks();
});

describe("isShellAvailable", () => {
  it("is false without the bridge and true with it", () => {
    expect(isShellAvailable()).toBe(false);
    installBridge(() => Promise.resolve(null));
    expect(isShellAvailable()).toBe(true);
  });
});

describe("safeInvoke", () => {
  it("fails at once outside the shell without calling or logging", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    await expect(safeInvoke("close_window")).rejects.toThrow(
      /bridge is not available/,
    );
    expect(error).not.toHaveBeenCalled();
  });

  it("passes the reply and the arguments through", async () => {
    const fake = installBridge(() => Promise.resolve("linux"));
    await expect(safeInvoke("get_platform_info", { a: 1 })).resolves.toBe(
      "linux",
    );
    expect(fake.invoke).toHaveBeenCalledWith("get_platform_info", { a: 1 });
  });

  it("logs a rejection and fails with the same text", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    installBridge(() => Promise.reject("Main window not found"));
    await expect(safeInvoke("close_window")).rejects.toBe(
      "Main window not found",
    );
    expect(error).toHaveBeenCalledWith(
      "Failed to invoke close_window:",
      "Main window not found",
    );
  });
});

describe("invoke", () => {
  it("rejects with the command's bare error text", async () => {
    installBridge(() => Promise.reject("Invalid task: Frontend"));
    await expect(invoke("set_complete", { task: "Frontend" })).rejects.toBe(
      "Invalid task: Frontend",
    );
  });
});
