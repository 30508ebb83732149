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
  fileMetadata,
  installLibraryShell,
  photoList,
  silenceConsole,
  unregistered,
  type LibraryShell,
} from "./testing/libraryShell";
import {
  expectToast,
  hasToast,
  placeholderCount,
  renderPanel,
  tileNames,
} from "./testing/renderPanel";

// The library's start-up failed: every library command is refused by the shell until a Retry
// finds it started.
let shell: LibraryShell;
let isStarted = false;
let serverRuns = false;
const refusedUntilStarted =
  (command: string, answer: (args: Record<string, unknown>) => unknown) =>
  (args: Record<string, unknown>) =>
    isStarted ? answer(args) : Promise.reject(unregistered(command));

beforeEach(() => {
  isStarted = false;
  serverRuns = false;
  shell = installLibraryShell({
    get_debug_info: () => null,
    init_photo_database: () =>
      isStarted ? null : Promise.reject("Failed to open database"),
    get_all_photos: refusedUntilStarted("get_all_photos", () =>
      photoList([backendPhoto("old", "old.jpg")]),
    ),
    import_photo_from_path: refusedUntilStarted("import_photo_from_path", () =>
      backendPhoto("imported"),
    ),
    upload_photo: refusedUntilStarted("upload_photo", ({ request }) => {
      const { original_name } = request as { original_name: string };
      return backendPhoto(`up_${original_name}`, original_name);
    }),
    read_file_as_base64: ({ filePath }) => btoa(`bytes of ${filePath}`),
    get_file_metadata: () => fileMetadata(10),
    start_http_server: () => {
      serverRuns = true;
      return "http://localhost:9181";
    },
    get_server_qr_code: () =>
      serverRuns
        ? "data:image/png;base64,AA=="
        : Promise.reject("HTTP server not started"),
    select_photo_files: () => [],
  });
  silenceConsole();
  vi.spyOn(HTMLInputElement.prototype, "click").mockImplementation(() => {});
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  shell.uninstall();
  vi.restoreAllMocks();
});

async function inMemoryMode() {
  const panel = await renderPanel();
  expect(
    screen.getByText("Database Error - Working in Memory Mode"),
  ).toBeInTheDocument();
  return panel;
}

const send = (event: string, payload: unknown) =>
  act(async () => shell.emit(event, payload));

const ROADS: [string, () => Promise<void>][] = [
  [
    "the native dialog",
    async () => {
      shell.answer({
        select_photo_files: () => ["/pics/one.jpg", "/pics/two.png"],
      });
      fireEvent.click(screen.getByRole("button", { name: /Add Photos/ }));
    },
  ],
  [
    "a drop",
    async () => {
      await waitFor(() =>
        expect(shell.isListening(DRAG_DROP_EVENTS.drop)).toBe(true),
      );
      await send(DRAG_DROP_EVENTS.drop, {
        paths: ["/pics/one.jpg", "/pics/two.png"],
      });
    },
  ],
  [
    "the page's file chooser",
    async () => {
      fireEvent.change(screen.getByTestId("photo-file-chooser"), {
        target: {
          files: [
            new File(["1"], "one.jpg", { type: "image/jpeg" }),
            new File(["2"], "two.png", { type: "image/png" }),
          ],
        },
      });
    },
  ],
  [
    "the phone",
    async () => {
      vi.useFakeTimers();
      fireEvent.click(
        screen.getByRole("button", { name: /Upload from phone/ }),
      );
      await act(() => vi.advanceTimersByTimeAsync(1000));
      vi.useRealTimers();
      await waitFor(() =>
        expect(shell.isListening("file-uploaded")).toBe(true),
      );
      for (const [id, name] of [
        ["f1", "one.jpg"],
        ["f2", "two.png"],
      ]) {
        const upload = {
          file_id: id,
          filename: name,
          file_path: `/upload/${id}.${name.split(".")[1]}`,
        };
        await send("file-upload-started", upload);
        await send("file-uploaded", upload);
      }
    },
  ],
];

describe("memory-only mode", () => {
  it.each(ROADS)(
    "keeps the photos of %s in memory under their own names",
    async (_, bringIn) => {
      const panel = await inMemoryMode();
      await bringIn();
      await waitFor(() => {
        expect(tileNames()).toEqual(["one.jpg", "two.png"]);
        expect(placeholderCount()).toBe(0);
      });
      expect(shell.calls("import_photo_from_path")).toEqual([]);
      expect(shell.calls("upload_photo")).toEqual([]);
      expect(hasToast("Photo Not Added")).toBe(false);
      fireEvent.click(screen.getByRole("listitem", { name: "two.png" }));
      expect(panel.onSelectPhoto.mock.calls[0][0]).toMatchObject({
        id: "memory_2",
        format: "png",
        file_path: "",
      });
      expect(panel.onSelectPhoto.mock.calls[0][0].dataUrl).toMatch(
        /^data:image\/png;base64,/,
      );
    },
  );

  it("never shows the shell's refusal text in a notice", async () => {
    isStarted = true;
    await renderPanel();
    isStarted = false;
    shell.answer({ select_photo_files: () => ["/pics/one.jpg"] });
    fireEvent.click(screen.getByRole("button", { name: /Add Photos/ }));
    await expectToast(
      "Photo Not Added",
      "1 photo was not added:\none.jpg: the photo library is not available",
    );
    expect(document.body.textContent).not.toMatch(
      /invalid argument|is not registered/,
    );
  });
});

// The size of old.jpg as a drop reads it into memory.
const OLD_SIZE = "bytes of /pics/old.jpg".length;

describe("Retry Database", () => {
  it("imports the photos kept in memory once the library lists, and reports each failure", async () => {
    await inMemoryMode();
    await waitFor(() =>
      expect(shell.isListening(DRAG_DROP_EVENTS.drop)).toBe(true),
    );
    await send(DRAG_DROP_EVENTS.drop, {
      paths: ["/pics/one.jpg", "/pics/bad.jpg", "/pics/old.jpg"],
    });
    await waitFor(() => {
      expect(tileNames()).toEqual(["one.jpg", "bad.jpg", "old.jpg"]);
      expect(placeholderCount()).toBe(0);
    });

    isStarted = true;
    shell.answer({
      // The library already holds old.jpg of this size; bad.jpg it refuses.
      get_all_photos: () =>
        photoList([{ ...backendPhoto("old", "old.jpg"), file_size: OLD_SIZE }]),
      upload_photo: ({ request }) => {
        const { original_name } = request as { original_name: string };
        return original_name === "bad.jpg"
          ? Promise.reject("Failed to upload photo: not an image")
          : backendPhoto(`up_${original_name}`, original_name);
      },
    });
    fireEvent.click(screen.getByRole("button", { name: "Retry Database" }));
    await expectToast("Upload Complete", "Successfully uploaded 1 photo.");
    await expectToast(
      "Photos Not Added",
      "2 photos were not added:\n" +
        "old.jpg: already in the library\n" +
        "bad.jpg: Failed to upload photo: not an image",
    );
    expect(tileNames()).toEqual(["one.jpg", "old.jpg"]);
    expect(
      shell.calls("upload_photo").map((args) => {
        const request = args.request as Record<string, string>;
        return [request.original_name, atob(request.data), request.format];
      }),
    ).toEqual([
      ["one.jpg", "bytes of /pics/one.jpg", "jpeg"],
      ["bad.jpg", "bytes of /pics/bad.jpg", "jpeg"],
    ]);
    expect(
      screen.queryByText("Database Error - Working in Memory Mode"),
    ).toBeNull();
  });

  it("keeps the photos in memory, shown, when the library still cannot be listed", async () => {
    await inMemoryMode();
    await waitFor(() =>
      expect(shell.isListening(DRAG_DROP_EVENTS.drop)).toBe(true),
    );
    await send(DRAG_DROP_EVENTS.drop, { paths: ["/pics/one.jpg"] });
    await waitFor(() => {
      expect(tileNames()).toEqual(["one.jpg"]);
      expect(placeholderCount()).toBe(0);
    });
    fireEvent.click(screen.getByRole("button", { name: "Retry Database" }));
    await waitFor(() =>
      expect(shell.calls("get_all_photos").length).toBeGreaterThan(1),
    );
    await waitFor(() => expect(tileNames()).toEqual(["one.jpg"]));
    expect(shell.calls("upload_photo")).toEqual([]);
    expect(
      screen.getByText("Database Error - Working in Memory Mode"),
    ).toBeInTheDocument();
  });
});
