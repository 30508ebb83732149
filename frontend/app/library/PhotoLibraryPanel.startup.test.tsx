import { cleanup, fireEvent, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  backendPhoto,
  installLibraryShell,
  photoList,
  silenceConsole,
  type LibraryShell,
} from "./testing/libraryShell";
import { renderPanel } from "./testing/renderPanel";

const UNREGISTERED =
  "invalid argument `state` of command `get_all_photos`: state PhotoDbState is not registered";

let shell: LibraryShell;
beforeEach(() => {
  shell = installLibraryShell({
    get_debug_info: () => null,
    read_file_as_base64: () => btoa("thumb"),
  });
  silenceConsole();
});
afterEach(() => {
  cleanup();
  shell.uninstall();
  vi.restoreAllMocks();
});

// The page's start-up on the panel's own modules, its failure left to the panel.
const startUp = async () => {
  const startup = await import("../shell/databaseStartup");
  await startup.startDatabase().catch(() => undefined);
};

describe("what the library's start-up tells", () => {
  it("shows the back end's notice once, until it is dismissed", async () => {
    const text =
      "The photos folder /home/u/.local/share/velmora/photos holds 3 photo files that the library does not list; they were left where they are.";
    shell.answer({
      init_photo_database: () => text,
      get_all_photos: () => photoList([backendPhoto("a")]),
    });
    const panel = await renderPanel(null, startUp);
    const notice = screen.getByRole("status");
    expect(notice).toHaveTextContent(text);
    fireEvent.click(within(notice).getByRole("button", { name: "OK" }));
    expect(screen.queryByRole("status")).toBeNull();
    panel.hidePanel();
    panel.showPanel();
    expect(screen.queryByRole("status")).toBeNull();
  });

  it("says nothing when the start-up had nothing to tell", async () => {
    shell.answer({
      init_photo_database: () => null,
      get_all_photos: () => photoList([]),
    });
    await renderPanel(null, startUp);
    expect(screen.queryByRole("status")).toBeNull();
  });

  it("names the folder and the cause in the memory-only notice", async () => {
    const cause =
      "Failed to create the photo library in /home/u/.local/share/velmora: Read-only file system (error code 30)";
    shell.answer({
      init_photo_database: () => Promise.reject(cause),
      get_all_photos: () => Promise.reject(UNREGISTERED),
    });
    await renderPanel(null, startUp);
    const banner = screen.getByRole("alert");
    expect(banner).toHaveTextContent("Database Error - Working in Memory Mode");
    expect(banner).toHaveTextContent(cause);
  });
});
