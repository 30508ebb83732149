export type OperatingSystem = "windows" | "macos" | "linux" | "unknown";

// Tells the operating system from the web view's user agent; the first match wins.
export const platformUtils = {
  getOS(): OperatingSystem {
    if (typeof window === "undefined") return "unknown";
    const agent = window.navigator.userAgent.toLowerCase();
    if (agent.includes("win")) return "windows";
    if (agent.includes("mac")) return "macos";
    if (agent.includes("linux")) return "linux";
    return "unknown";
  },

  isWindows(): boolean {
    return platformUtils.getOS() === "windows";
  },
};

export function isWindowsPlatform(): boolean {
  return platformUtils.isWindows();
}

// The shell takes the system frame off the main window on every platform but macOS; there the
// page draws its own title bar and follows the window's maximized state.
export function hasPageDrawnFrame(): boolean {
  return platformUtils.getOS() !== "macos";
}
