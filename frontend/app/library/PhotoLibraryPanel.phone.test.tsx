import {
  act,
  cleanup,
  fireEvent,
  screen,
  waitFor,
} from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  backendPhoto,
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
  toastShown,
} from "./testing/renderPanel";

const QR = "data:image/png;base64,iVBORw0KGgo=";
const STARTED = "file-upload-started";
const UPLOADED = "file-uploaded";
const FAILED = "file-upload-failed";
const upload = {
  file_id: "5d1c0b8e-0000-4000-8000-000000000001",
  filename: "IMG_0001.jpg",
  file_path: "/data/upload/5d1c0b8e-0000-4000-8000-000000000001.jpg",
};

let shell: LibraryShell;
// The back end's server: only a running one has a QR code.
let serverRuns = false;
beforeEach(() => {
  serverRuns = false;
  shell = installLibraryShell({
    get_all_photos: () => photoList([backendPhoto("a", "a.jpg")]),
    read_file_as_base64: () => btoa("jpeg bytes"),
    start_http_server: ({ port }) => {
      serverRuns = true;
      return `http://localhost:${port}`;
    },
    get_server_qr_code: () =>
      serverRuns ? QR : Promise.reject("HTTP server not started"),
    stop_http_server: () => {
      serverRuns = false;
      return null;
    },
    import_photo_from_path: ({ filePath }) =>
      backendPhoto(
        "phone1",
        String(filePath).endsWith(".jpg") ? "IMG_0001.jpg" : "other",
      ),
  });
  silenceConsole();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  shell.uninstall();
  vi.restoreAllMocks();
});

const phoneButton = () =>
  screen.getByRole("button", {
    name: /Upload from phone|Starting server...|Server is running/,
  });

const phoneButtonOrNone = () =>
  screen.queryByRole("button", { name: /Upload from phone|Server is running/ });

// Presses the phone button and lets the wait for the QR code pass on the fake clock.
async function startServer() {
  vi.useFakeTimers();
  fireEvent.click(phoneButton());
  await act(() => vi.advanceTimersByTimeAsync(1000));
  vi.useRealTimers();
  await waitFor(() => expect(shell.isListening(UPLOADED)).toBe(true));
}

const send = (event: string, payload: unknown) =>
  act(async () => shell.emit(event, payload));

describe("starting the phone upload", () => {
  it("starts the server once for a double press and shows the QR code after a second", async () => {
    await renderPanel();
    // The page's question at its start whether a server runs.
    await waitFor(() =>
      expect(shell.calls("get_server_qr_code")).toHaveLength(1),
    );
    vi.useFakeTimers();
    fireEvent.click(phoneButton());
    fireEvent.click(phoneButton());
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(shell.calls("start_http_server")).toEqual([{ port: 9181 }]);
    expect(phoneButton()).toHaveAttribute("title", "Starting server...");
    expect(phoneButton()).toBeDisabled();
    expect(
      screen.getByText("Scan with your phone to upload photos:"),
    ).toBeInTheDocument();
    expect(screen.getByText("Loading...")).toBeInTheDocument();
    expect(toastShown("Mobile Upload Ready", "Server is running...")).toBe(
      true,
    );

    await act(() => vi.advanceTimersByTimeAsync(999));
    expect(shell.calls("get_server_qr_code")).toHaveLength(1);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(screen.getByAltText("QR Code")).toHaveAttribute("src", QR);
    expect(screen.queryByText("Loading...")).toBeNull();
    expect(phoneButton()).toHaveAttribute("title", "Server is running");
    expect(phoneButton()).toBeDisabled();
    expect(shell.calls("start_http_server")).toHaveLength(1);
  });

  it.each([
    ["start_http_server", "Failed to get app data dir: no home"],
    ["get_server_qr_code", "HTTP server not started"],
  ])(
    "reports a failure of %s and closes the QR panel",
    async (command, refusal) => {
      shell.answer({ [command]: () => Promise.reject(refusal) });
      await renderPanel();
      vi.useFakeTimers();
      fireEvent.click(phoneButton());
      await act(() => vi.advanceTimersByTimeAsync(1000));
      expect(toastShown("Failed to start mobile upload", refusal)).toBe(true);
      expect(
        screen.queryByText("Scan with your phone to upload photos:"),
      ).toBeNull();
      expect(phoneButton()).toHaveAttribute("title", "Upload from phone");
      expect(phoneButton()).toBeEnabled();
      expect(shell.isListening(UPLOADED)).toBe(false);
    },
  );
});

describe("photos sent from a phone", () => {
  it("shows a placeholder from the start of an upload until its photo is in the library", async () => {
    await renderPanel();
    await startServer();
    await send(STARTED, { ...upload, start_time: "2026-12-16T12:00:00Z" });
    expect(placeholderCount()).toBe(1);
    expect(tileNames()).toEqual(["IMG_0001.jpg", "a.jpg"]);

    await send(UPLOADED, { ...upload, upload_time: "2026-12-16T12:00:01Z" });
    await expectToast("Photo Uploaded", "Photo uploaded from mobile device");
    expect(shell.calls("import_photo_from_path")).toEqual([
      { filePath: upload.file_path, originalName: upload.filename },
    ]);
    expect(placeholderCount()).toBe(0);
    expect(tileNames()).toEqual(["IMG_0001.jpg", "a.jpg"]);
  });

  it.each([
    ["a payload without a name", { file_id: "f2" }, ["uploading"]],
    ["no object", "f3", []],
    ["no payload", null, []],
    ["nothing to key it by", { start_time: "2026-12-16T12:00:00Z" }, []],
  ])("names or ignores the start of %s", async (_, payload, names) => {
    await renderPanel();
    await startServer();
    await send(STARTED, payload);
    expect(tileNames()).toEqual([...names, "a.jpg"]);
  });

  it("keeps the placeholder of an upload that never arrives", async () => {
    await renderPanel();
    await startServer();
    await send(STARTED, upload);
    await send(UPLOADED, {
      ...upload,
      file_id: "another",
      filename: "other.jpg",
    });
    await waitFor(() =>
      expect(shell.calls("import_photo_from_path")).toHaveLength(1),
    );
    expect(placeholderCount()).toBe(1);
  });

  it.each([
    [
      "with its name and reason",
      {
        file_id: upload.file_id,
        filename: "IMG_0001.jpg",
        error: "File too large",
      },
      "IMG_0001.jpg was not received: File too large",
    ],
    [
      "without either",
      { file_id: upload.file_id },
      "A photo was not received: the upload did not complete",
    ],
  ])(
    "ends the placeholder of an upload the server could not receive, %s",
    async (_, payload, message) => {
      await renderPanel();
      await startServer();
      await send(STARTED, upload);
      expect(placeholderCount()).toBe(1);
      await send(FAILED, payload);
      await expectToast("Upload Failed", message);
      expect(placeholderCount()).toBe(0);
      expect(shell.calls("import_photo_from_path")).toEqual([]);
    },
  );

  it("imports uploads while another panel is shown, which shows the running server on return", async () => {
    const panel = await renderPanel();
    await startServer();
    panel.hidePanel();
    expect(phoneButtonOrNone()).toBeNull();
    await send(STARTED, upload);
    await send(UPLOADED, upload);
    await waitFor(() =>
      expect(shell.calls("import_photo_from_path")).toEqual([
        { filePath: upload.file_path, originalName: upload.filename },
      ]),
    );
    panel.showPanel();
    expect(tileNames()).toEqual(["IMG_0001.jpg", "a.jpg"]);
    expect(placeholderCount()).toBe(0);
    expect(phoneButton()).toHaveAttribute("title", "Server is running");
    expect(screen.getByAltText("QR Code")).toHaveAttribute("src", QR);
    expect(shell.calls("get_all_photos")).toHaveLength(1);
  });

  it("reports a received file that cannot be imported and drops its placeholder", async () => {
    shell.answer({
      import_photo_from_path: () =>
        Promise.reject("Failed to import photo: not an image"),
    });
    await renderPanel();
    await startServer();
    await send(STARTED, upload);
    await send(UPLOADED, upload);
    await expectToast(
      "Upload Failed",
      "Failed to process uploaded photo: Failed to import photo: not an image",
    );
    expect(placeholderCount()).toBe(0);
  });

  it("keeps a received file in memory while the library cannot be used", async () => {
    shell.answer({ get_all_photos: () => Promise.reject("state not managed") });
    await renderPanel();
    await startServer();
    await send(STARTED, upload);
    await send(UPLOADED, upload);
    await expectToast(
      "Photo Uploaded",
      "Photo uploaded from mobile device (memory only)",
    );
    expect(shell.calls("read_file_as_base64")).toEqual([
      { filePath: upload.file_path },
    ]);
    expect(shell.calls("import_photo_from_path")).toEqual([]);
    expect(tileNames()).toEqual(["IMG_0001.jpg"]);
    expect(placeholderCount()).toBe(0);
  });

  it("imports nothing more after Stop", async () => {
    await renderPanel();
    await startServer();
    fireEvent.click(screen.getByRole("button", { name: "Stop mobile upload" }));
    await expectToast(
      "Mobile Upload Stopped",
      "Mobile upload server has been stopped",
    );
    expect(shell.calls("stop_http_server")).toHaveLength(1);
    expect(screen.queryByAltText("QR Code")).toBeNull();
    expect(phoneButton()).toHaveAttribute("title", "Upload from phone");
    // A subscription still being made when the panel stopped is ended once the shell confirms it.
    await waitFor(() => expect(shell.isListening(UPLOADED)).toBe(false));
    await send(STARTED, upload);
    await send(UPLOADED, upload);
    expect(shell.calls("import_photo_from_path")).toEqual([]);
    expect(tileNames()).toEqual(["a.jpg"]);
  });

  it("closes the QR panel also when stopping fails", async () => {
    shell.answer({ stop_http_server: () => Promise.reject("refused") });
    await renderPanel();
    await startServer();
    fireEvent.click(screen.getByRole("button", { name: "Stop mobile upload" }));
    await expectToast(
      "Stop Server Failed",
      "Failed to stop mobile upload server",
    );
    expect(screen.queryByAltText("QR Code")).toBeNull();
    await waitFor(() => expect(shell.isListening(UPLOADED)).toBe(false));
  });

  it.each([
    ["arrives", UPLOADED, upload],
    ["fails", FAILED, { file_id: upload.file_id, error: "cut off" }],
  ])(
    "ends the placeholder of an upload seen starting that %s after Stop, and imports nothing",
    async (_, event, payload) => {
      await renderPanel();
      await startServer();
      await send(STARTED, upload);
      fireEvent.click(
        screen.getByRole("button", { name: "Stop mobile upload" }),
      );
      await expectToast(
        "Mobile Upload Stopped",
        "Mobile upload server has been stopped",
      );
      expect(placeholderCount()).toBe(1);
      await send(event, payload);
      expect(placeholderCount()).toBe(0);
      expect(shell.calls("import_photo_from_path")).toEqual([]);
      expect(toastShown("Upload Failed", "cut off")).toBe(false);
      await waitFor(() => expect(shell.isListening(UPLOADED)).toBe(false));
    },
  );
});

describe("the phone upload after the home page is drawn anew", () => {
  it.each([
    ["running", true, "Server is running", 1],
    ["stopped", false, "Upload from phone", 0],
  ])(
    "shows the back end's server as %s and takes uploads accordingly",
    async (_, running, title, imports) => {
      const first = await renderPanel();
      await startServer();
      if (!running) {
        fireEvent.click(
          screen.getByRole("button", { name: "Stop mobile upload" }),
        );
        await waitFor(() => expect(serverRuns).toBe(false));
      }
      first.unmount();

      await renderPanel();
      await waitFor(() =>
        expect(phoneButton()).toHaveAttribute("title", title),
      );
      expect(screen.queryByAltText("QR Code") !== null).toBe(running);
      await send(STARTED, upload);
      await send(UPLOADED, upload);
      await waitFor(() =>
        expect(shell.calls("import_photo_from_path")).toHaveLength(imports),
      );
      expect(placeholderCount()).toBe(0);
    },
  );
});
