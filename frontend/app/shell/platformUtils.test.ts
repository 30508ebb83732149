import { afterEach, describe, expect, it, vi } from "vitest";
import {
  hasPageDrawnFrame,
  isWindowsPlatform,
  platformUtils,
} from "./platformUtils";

const WEBKITGTK =
  "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/18.0 Safari/605.1.15";

describe("platformUtils", () => {
  afterEach(() => vi.restoreAllMocks());

  it.each([
    ["the WebKitGTK web view", WEBKITGTK, "linux", true],
    [
      "a Windows web view",
      "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Edg/120.0",
      "windows",
      true,
    ],
    [
      "a macOS web view",
      "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15",
      "macos",
      false,
    ],
    [
      "Darwin counts as Windows, since win is tested first",
      "MyApp/1 CFNetwork Darwin/23.0 Macintosh",
      "windows",
      true,
    ],
    [
      "an agent naming no system",
      "Mozilla/5.0 (X11; FreeBSD amd64)",
      "unknown",
      true,
    ],
  ])("tells %s", (_, agent, os, framed) => {
    vi.spyOn(window.navigator, "userAgent", "get").mockReturnValue(agent);
    expect(platformUtils.getOS()).toBe(os);
    expect(platformUtils.isWindows()).toBe(os === "windows");
    expect(isWindowsPlatform()).toBe(os === "windows");
    expect(hasPageDrawnFrame()).toBe(framed);
  });
});
