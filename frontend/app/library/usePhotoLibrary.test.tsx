import { act, renderHook, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  backendPhoto,
  deferred,
  installLibraryShell,
  photoList,
  silenceConsole,
  unregistered,
  type LibraryShell,
} from "./testing/libraryShell";

// The list cache lives in the module: every test loads the module afresh, as a page load would.
async function loadHook() {
  vi.resetModules();
  return import("./usePhotoLibrary");
}

let shell: LibraryShell;
let logs: ReturnType<typeof silenceConsole>;
beforeEach(() => {
  shell = installLibraryShell({
    get_all_photos: () => photoList([backendPhoto("b"), backendPhoto("a")]),
    delete_photo: () => null,
  });
  logs = silenceConsole();
});
afterEach(() => {
  shell.uninstall();
  vi.restoreAllMocks();
});

async function mounted(module: Awaited<ReturnType<typeof loadHook>>) {
  const view = renderHook(() => module.usePhotoLibrary());
  await waitFor(() => expect(view.result.current.isLoading).toBe(false));
  return view;
}

const ids = (photos: { id: string }[]) => photos.map((photo) => photo.id);

describe("toLibraryPhoto", () => {
  it("keeps the back end's fields and starts with no image and no edits", async () => {
    const { toLibraryPhoto } = await loadHook();
    const photo = backendPhoto("p1", "Beach.JPG");
    const first = toLibraryPhoto(photo);
    expect(first).toMatchObject({
      id: "p1",
      name: "Beach.JPG",
      dataUrl: "",
      originalDataUrl: "",
      thumbnailDataUrl: "",
      file_path: photo.file_path,
      thumbnail_path: photo.thumbnail_path,
      print_count: 2,
      width: 3000,
      format: "jpg",
    });
    expect(first.operationState).toEqual({
      adjustments: { brightness: 0, contrast: 0, saturation: 0 },
      rotation: 0,
      autoEnhance: false,
    });
    expect(first.operationState).not.toHaveProperty("cropRect");
    expect(first.operationState.adjustments).not.toBe(
      toLibraryPhoto(photo).operationState.adjustments,
    );
  });
});

describe("usePhotoLibrary loading", () => {
  it("shows the cached list on a later mount and queries again only on refresh", async () => {
    const module = await loadHook();
    const first = await mounted(module);
    expect(ids(first.result.current.photos)).toEqual(["b", "a"]);
    first.unmount();

    const second = await mounted(module);
    expect(ids(second.result.current.photos)).toEqual(["b", "a"]);
    expect(shell.calls("get_all_photos")).toHaveLength(1);

    await act(() => second.result.current.refreshPhotos());
    await act(() => second.result.current.refreshPhotos());
    expect(shell.calls("get_all_photos")).toHaveLength(3);
  });

  it("shares the first load between mounts, and queries again after it failed", async () => {
    const answer = deferred<unknown>();
    shell.answer({ get_all_photos: () => answer.promise });
    const module = await loadHook();
    const one = renderHook(() => module.usePhotoLibrary());
    const two = renderHook(() => module.usePhotoLibrary());
    await act(async () => answer.reject("Failed to get photos: disk gone"));
    expect(shell.calls("get_all_photos")).toHaveLength(1);
    for (const view of [one, two]) {
      expect(view.result.current.error).toBe("Failed to get photos: disk gone");
      expect(view.result.current.isLoading).toBe(false);
    }
    expect(logs.error).toHaveBeenCalledWith(
      "Failed to load photos:",
      "Failed to get photos: disk gone",
    );

    shell.answer({ get_all_photos: () => photoList([backendPhoto("c")]) });
    const three = await mounted(module);
    expect(shell.calls("get_all_photos")).toHaveLength(2);
    expect(ids(three.result.current.photos)).toEqual(["c"]);
    expect(three.result.current.error).toBeNull();
  });

  it("answers an empty library with an empty list and no error", async () => {
    shell.answer({ get_all_photos: () => photoList([]) });
    const { result } = await mounted(await loadHook());
    expect(result.current.photos).toEqual([]);
    expect(result.current.error).toBeNull();
  });

  it("keeps the list through a failed refresh and leaves memory-only mode on the next success", async () => {
    const { result } = await mounted(await loadHook());
    shell.answer({ get_all_photos: () => Promise.reject("state not managed") });
    await act(() => result.current.refreshPhotos());
    expect(result.current.error).toBe("state not managed");
    expect(ids(result.current.photos)).toEqual(["b", "a"]);

    shell.answer({ get_all_photos: () => photoList([backendPhoto("z")]) });
    await act(() => result.current.refreshPhotos());
    expect(result.current.error).toBeNull();
    expect(ids(result.current.photos)).toEqual(["z"]);
  });

  it("keeps the identity of every operation across renders", async () => {
    const { result, rerender } = await mounted(await loadHook());
    const before = { ...result.current };
    await act(() => result.current.refreshPhotos());
    rerender();
    for (const key of [
      "refreshPhotos",
      "uploadPhoto",
      "addPhotoToState",
      "deletePhoto",
      "recordSelection",
    ] as const) {
      expect(result.current[key]).toBe(before[key]);
    }
  });
});

describe("usePhotoLibrary changes", () => {
  it("puts a new photo first, in the list and in the cache, and ignores a listed id", async () => {
    const module = await loadHook();
    const view = await mounted(module);
    act(() =>
      view.result.current.addPhotoToState(backendPhoto("a", "renamed.jpg")),
    );
    expect(view.result.current.photos[1].name).toBe("a.jpg");
    act(() => view.result.current.addPhotoToState(backendPhoto("n")));
    expect(ids(view.result.current.photos)).toEqual(["n", "b", "a"]);
    view.unmount();

    const again = await mounted(module);
    expect(ids(again.result.current.photos)).toEqual(["n", "b", "a"]);
  });

  it("removes a photo at once and keeps the cache equal to the list", async () => {
    const module = await loadHook();
    const view = await mounted(module);
    let removed: boolean | undefined;
    await act(async () => {
      removed = await view.result.current.deletePhoto("b");
    });
    expect(removed).toBe(true);
    expect(shell.calls("delete_photo")).toEqual([{ photoId: "b" }]);
    view.unmount();
    expect(ids((await mounted(module)).result.current.photos)).toEqual(["a"]);
  });

  it.each([
    ["succeeds", () => null, true],
    ["fails", () => Promise.reject("locked"), false],
  ])(
    "records a selection that %s without touching the list or the mode",
    async (_, answer, expected) => {
      shell.answer({ record_photo_selection: answer });
      const { result } = await mounted(await loadHook());
      let recorded: boolean | undefined;
      await act(async () => {
        recorded = await result.current.recordSelection("a");
      });
      expect(recorded).toBe(expected);
      expect(shell.calls("record_photo_selection")).toEqual([{ photoId: "a" }]);
      expect(result.current.error).toBeNull();
      expect(ids(result.current.photos)).toEqual(["b", "a"]);
    },
  );
});

describe("usePhotoLibrary uploads", () => {
  it.each([
    ["image/png", "png"],
    ["", "jpeg"],
  ])(
    "sends a file of type %j as base64 with the format %j",
    async (type, format) => {
      shell.answer({ upload_photo: () => backendPhoto("u") });
      const { result } = await mounted(await loadHook());
      const file = new File(["hello"], "Kid.png", { type });
      let answer: unknown;
      await act(async () => {
        answer = await result.current.uploadPhoto(file);
      });
      expect(answer).toEqual({ photo: backendPhoto("u") });
      expect(shell.calls("upload_photo")).toEqual([
        { request: { original_name: "Kid.png", data: btoa("hello"), format } },
      ]);
      expect(ids(result.current.photos)).toEqual(["b", "a"]);
    },
  );

  it("answers the failure's text when the upload fails", async () => {
    shell.answer({
      upload_photo: () =>
        Promise.reject("Failed to upload photo: Invalid image data"),
    });
    const { result } = await mounted(await loadHook());
    let answer: unknown;
    await act(async () => {
      answer = await result.current.uploadPhoto(new File(["x"], "x.jpg"));
    });
    expect(answer).toEqual({
      failure: "Failed to upload photo: Invalid image data",
    });
    expect(logs.error).toHaveBeenCalledWith(
      "Failed to upload photo:",
      "Failed to upload photo: Invalid image data",
    );
  });
});

const UNREGISTERED = unregistered;
const NO_ROWS =
  "Failed to delete photo: Database error: Query returned no rows";

describe("usePhotoLibrary memory-only mode", () => {
  type Hook = Awaited<ReturnType<typeof mounted>>["result"]["current"];
  it.each<
    [
      string,
      Record<string, () => unknown>,
      (hook: Hook) => Promise<unknown>,
      boolean,
      string[],
    ]
  >([
    [
      "a failed list load",
      { get_all_photos: () => Promise.reject(UNREGISTERED("get_all_photos")) },
      (hook) => hook.refreshPhotos(),
      true,
      ["b", "a"],
    ],
    [
      "an upload the back end refuses",
      {
        upload_photo: () =>
          Promise.reject("Failed to upload photo: Invalid image data"),
      },
      (hook) => hook.uploadPhoto(new File(["x"], "x.jpg")),
      false,
      ["b", "a"],
    ],
    [
      "an upload while the library is not registered",
      { upload_photo: () => Promise.reject(UNREGISTERED("upload_photo")) },
      (hook) => hook.uploadPhoto(new File(["x"], "x.jpg")),
      true,
      ["b", "a"],
    ],
    [
      "a deletion the back end refuses, which puts the photo back in place",
      { delete_photo: () => Promise.reject(NO_ROWS) },
      (hook) => hook.deletePhoto("b"),
      false,
      ["b", "a"],
    ],
    [
      "a deletion while the library is not registered",
      { delete_photo: () => Promise.reject(UNREGISTERED("delete_photo")) },
      (hook) => hook.deletePhoto("a"),
      true,
      ["b", "a"],
    ],
    [
      "a deletion that succeeds",
      {},
      (hook) => hook.deletePhoto("b"),
      false,
      ["a"],
    ],
  ])(
    "after %s: memory-only mode %s",
    async (_, answers, act_on, memoryMode, listed) => {
      const module = await loadHook();
      const view = await mounted(module);
      shell.answer(answers);
      await act(async () => {
        await act_on(view.result.current);
      });
      expect(view.result.current.error !== null).toBe(memoryMode);
      expect(ids(view.result.current.photos)).toEqual(listed);
      view.unmount();
      shell.answer({ get_all_photos: () => Promise.reject("not asked") });
      const cached = await mounted(module);
      if (cached.result.current.error === null) {
        expect(ids(cached.result.current.photos)).toEqual(listed);
      }
    },
  );
});

describe("usePhotoLibrary Retry", () => {
  async function failedStartUp() {
    let initCalls = 0;
    let initOk = false;
    shell.answer({
      get_debug_info: () => null,
      init_photo_database: () => {
        initCalls += 1;
        return initOk ? null : Promise.reject("Failed to open database");
      },
      get_all_photos: () =>
        initOk
          ? photoList([backendPhoto("r")])
          : Promise.reject(UNREGISTERED("get_all_photos")),
    });
    const module = await loadHook();
    const startup = await import("../shell/databaseStartup");
    await startup.startDatabase().catch(() => undefined);
    const view = await mounted(module);
    return {
      view,
      startup,
      initCalls: () => initCalls,
      repair: () => (initOk = true),
    };
  }

  it.each([
    ["still fails", false, 2, true, []],
    ["now succeeds", true, 2, false, ["r"]],
  ])(
    "runs the failed start-up again and lists when it %s",
    async (_, repaired, calls, memoryMode, listed) => {
      const run = await failedStartUp();
      expect(run.view.result.current.error).not.toBeNull();
      if (repaired) run.repair();
      await act(() => run.view.result.current.retryLibrary());
      expect(run.initCalls()).toBe(calls);
      expect(run.view.result.current.error !== null).toBe(memoryMode);
      expect(ids(run.view.result.current.photos)).toEqual(listed);
    },
  );

  it("does not start the library again once it has started", async () => {
    const run = await failedStartUp();
    run.repair();
    await act(() => run.view.result.current.retryLibrary());
    await act(() => run.view.result.current.retryLibrary());
    expect(run.initCalls()).toBe(2);
    expect(shell.calls("get_all_photos")).toHaveLength(3);
  });
});
