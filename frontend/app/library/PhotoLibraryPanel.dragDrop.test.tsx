import {
  act,
  cleanup,
  fireEvent,
  screen,
  waitFor,
} from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DRAG_DROP_EVENTS } from "../shell/bridge";
import {
  backendPhoto,
  deferred,
  fileMetadata,
  installLibraryShell,
  photoList,
  silenceConsole,
  type LibraryShell,
} from "./testing/libraryShell";
import {
  expectToast,
  placeholderCount,
  renderPanel,
  tileNames,
} from "./testing/renderPanel";

let shell: LibraryShell;
let logs: ReturnType<typeof silenceConsole>;
beforeEach(() => {
  shell = installLibraryShell({
    get_all_photos: () => photoList([backendPhoto("a", "a.jpg")]),
    read_file_as_base64: ({ filePath }) => btoa(`bytes of ${filePath}`),
    // /other/A.jpg is the shown a.jpg again; any other file has another size.
    get_file_metadata: ({ filePath }) =>
      fileMetadata(filePath === "/other/A.jpg" ? 1234 : 50),
    import_photo_from_path: ({ filePath }) => {
      const name = String(filePath).split("/").pop()!;
      return backendPhoto(`id_${name}`, name);
    },
  });
  logs = silenceConsole();
});
afterEach(() => {
  cleanup();
  shell.uninstall();
  vi.restoreAllMocks();
});

const drop = (paths: string[]) =>
  act(async () =>
    shell.emit(DRAG_DROP_EVENTS.drop, { paths, position: { x: 5, y: 5 } }),
  );
const importedPaths = () =>
  shell.calls("import_photo_from_path").map((args) => args.filePath);

describe("dropping files on the window", () => {
  it("shows the drop overlay from drag-enter to drag-leave or the drop", async () => {
    await renderPanel();
    await waitFor(() =>
      expect(shell.isListening(DRAG_DROP_EVENTS.drop)).toBe(true),
    );
    act(() =>
      shell.emit(DRAG_DROP_EVENTS.enter, {
        paths: [],
        position: { x: 1, y: 1 },
      }),
    );
    expect(screen.getByText("Drop photos here")).toBeInTheDocument();
    expect(screen.getByText("Release to add photos")).toBeInTheDocument();
    act(() => shell.emit(DRAG_DROP_EVENTS.leave, {}));
    expect(screen.queryByText("Drop photos here")).toBeNull();
    act(() => shell.emit(DRAG_DROP_EVENTS.enter, { paths: [] }));
    await drop([]);
    expect(screen.queryByText("Drop photos here")).toBeNull();
  });

  it.each([["/in/b.tif"], ["/in/b.TIFF"], ["/in/b.webp"]])(
    "imports %s and names the duplicates and other files with their reasons",
    async (path) => {
      await renderPanel();
      await waitFor(() =>
        expect(shell.isListening(DRAG_DROP_EVENTS.drop)).toBe(true),
      );
      await drop(["/other/A.jpg", path, "/in/c.heic"]);
      await expectToast("Upload Complete", "Successfully uploaded 1 photo.");
      await expectToast(
        "Photos Not Added",
        "2 photos were not added:\nA.jpg: already in the library\nc.heic: not a supported photo type",
      );
      expect(importedPaths()).toEqual([path]);
      expect(tileNames()).toEqual([path.slice(4), "a.jpg"]);
    },
  );

  it("imports a drop while another panel is shown, with the overlay over it", async () => {
    const panel = await renderPanel();
    panel.hidePanel();
    await waitFor(() =>
      expect(shell.isListening(DRAG_DROP_EVENTS.drop)).toBe(true),
    );
    act(() => shell.emit(DRAG_DROP_EVENTS.enter, { paths: ["/in/b.jpg"] }));
    expect(screen.getByText("Drop photos here")).toBeInTheDocument();
    await drop(["/in/b.jpg"]);
    await expectToast("Upload Complete", "Successfully uploaded 1 photo.");
    expect(importedPaths()).toEqual(["/in/b.jpg"]);
    panel.showPanel();
    expect(tileNames()).toEqual(["b.jpg", "a.jpg"]);
  });

  it("imports a dropped photo named like a shown one when its size differs", async () => {
    await renderPanel();
    await waitFor(() =>
      expect(shell.isListening(DRAG_DROP_EVENTS.drop)).toBe(true),
    );
    await drop(["/card2/a.jpg"]);
    await expectToast("Upload Complete", "Successfully uploaded 1 photo.");
    expect(importedPaths()).toEqual(["/card2/a.jpg"]);
    expect(tileNames()).toEqual(["a.jpg", "a.jpg"]);
  });

  it("ignores a drop while an earlier drop is still being imported", async () => {
    const gate = deferred<void>();
    shell.answer({
      import_photo_from_path: async ({ filePath }) => {
        if (filePath === "/in/first.jpg") await gate.promise;
        return backendPhoto(`id_${filePath}`, String(filePath).slice(4));
      },
    });
    await renderPanel();
    await waitFor(() =>
      expect(shell.isListening(DRAG_DROP_EVENTS.drop)).toBe(true),
    );
    await drop(["/in/first.jpg"]);
    expect(placeholderCount()).toBe(1);
    await drop(["/in/second.jpg"]);
    expect(importedPaths()).toEqual(["/in/first.jpg"]);
    expect(placeholderCount()).toBe(1);

    await act(async () => gate.resolve());
    await waitFor(() => expect(placeholderCount()).toBe(0));
    await drop(["/in/third.jpg"]);
    await waitFor(() =>
      expect(importedPaths()).toEqual(["/in/first.jpg", "/in/third.jpg"]),
    );
  });

  it("keeps dropped files in memory while the library cannot be used", async () => {
    shell.answer({ get_all_photos: () => Promise.reject("state not managed") });
    const panel = await renderPanel();
    await waitFor(() =>
      expect(shell.isListening(DRAG_DROP_EVENTS.drop)).toBe(true),
    );
    shell.answer({
      read_file_as_base64: ({ filePath }) =>
        filePath === "/in/locked.png"
          ? Promise.reject("permission denied")
          : btoa("png bytes"),
    });
    await drop(["/in/x.png", "/in/locked.png"]);
    await expectToast("Upload Complete", "Successfully uploaded 1 photo.");
    await expectToast(
      "Photo Not Added",
      "1 photo was not added:\nlocked.png: permission denied",
    );
    expect(importedPaths()).toEqual([]);
    expect(tileNames()).toEqual(["x.png"]);
    expect(logs.error).toHaveBeenCalledWith(
      "Failed to process dropped file:",
      "/in/locked.png",
      "permission denied",
    );
    fireEvent.click(screen.getByRole("listitem", { name: "x.png" }));
    expect(panel.onSelectPhoto.mock.calls[0][0]).toMatchObject({
      id: "memory_1",
      format: "png",
      dataUrl: `data:image/png;base64,${btoa("png bytes")}`,
    });
  });

  it("stops listening when the panel goes away", async () => {
    const panel = await renderPanel();
    await waitFor(() =>
      expect(shell.isListening(DRAG_DROP_EVENTS.drop)).toBe(true),
    );
    panel.unmount();
    expect(shell.isListening(DRAG_DROP_EVENTS.drop)).toBe(false);
    expect(shell.isListening(DRAG_DROP_EVENTS.enter)).toBe(false);
  });
});
