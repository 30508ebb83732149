import { isShellAvailable, safeInvoke } from "./bridge";

function openInNewWindow(url: string): void {
  window.open(url, "_blank", "noopener,noreferrer");
}

// Hands the address to the system's browser; the page's own window never navigates.
export async function openMakerSite(url: string): Promise<void> {
  if (!isShellAvailable()) return openInNewWindow(url);
  try {
    await safeInvoke("open_external_url", { url });
  } catch (rejection) {
    console.error(
      "Failed to open URL through the shell, falling back to window.open:",
      rejection,
    );
    openInNewWindow(url);
  }
}
