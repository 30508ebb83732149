import {
  cleanup,
  fireEvent,
  screen,
  waitFor,
  within,
} from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  backendPhoto,
  deferred,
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
import { toLibraryPhoto } from "./usePhotoLibrary";

const three = [backendPhoto("c"), backendPhoto("b"), backendPhoto("a")];

let shell: LibraryShell;
let logs: ReturnType<typeof silenceConsole>;
beforeEach(() => {
  shell = installLibraryShell({
    get_all_photos: () => photoList(three),
    read_file_as_base64: () => btoa("thumb"),
    delete_photo: () => null,
    delete_all_photos: () => 3,
    record_photo_selection: () => null,
  });
  logs = silenceConsole();
});
afterEach(() => {
  cleanup();
  shell.uninstall();
  vi.restoreAllMocks();
});

const tile = (name: string) => screen.getByRole("listitem", { name });
const dialog = (title: string) =>
  screen.getByRole("alertdialog", { name: title });
const press = (scope: HTMLElement, name: string) =>
  fireEvent.click(within(scope).getByRole("button", { name }));

function removeTile(name: string) {
  press(tile(name), "Remove photo");
  press(dialog("Remove Photo"), "Remove");
}

describe("selecting a photo", () => {
  it("reports a click on another tile and records it, and ignores the selected tile", async () => {
    const panel = await renderPanel(toLibraryPhoto(three[0]));
    expect(tile("c.jpg")).toHaveAttribute("aria-current", "true");
    fireEvent.click(tile("c.jpg"));
    fireEvent.click(tile("b.jpg"));
    expect(panel.onSelectPhoto).toHaveBeenCalledTimes(1);
    expect(panel.onSelectPhoto.mock.calls[0][0].id).toBe("b");
    await waitFor(() =>
      expect(shell.calls("record_photo_selection")).toEqual([{ photoId: "b" }]),
    );
  });
});

describe("removing one photo", () => {
  it("asks first, then deletes the photo and drops its cached thumbnail", async () => {
    const panel = await renderPanel();
    await screen.findAllByRole("img");
    press(tile("b.jpg"), "Remove photo");
    expect(panel.onSelectPhoto).not.toHaveBeenCalled();
    expect(
      within(dialog("Remove Photo")).getByText(
        "Are you sure you want to remove this photo?",
      ),
    ).toBeInTheDocument();
    press(dialog("Remove Photo"), "Cancel");
    expect(shell.calls("delete_photo")).toEqual([]);

    removeTile("b.jpg");
    expect(screen.queryByRole("alertdialog")).toBeNull();
    await expectToast("Photo Deleted", "Photo has been removed successfully.");
    expect(shell.calls("delete_photo")).toEqual([{ photoId: "b" }]);
    expect(panel.onPhotoDeleted).toHaveBeenCalledWith("b");
    expect(tileNames()).toEqual(["c.jpg", "a.jpg"]);

    const { thumbnailCache } = await import("./thumbnailCache");
    const reads = shell.calls("read_file_as_base64").length;
    await thumbnailCache.getThumbnailFromFile(three[1].thumbnail_path);
    await thumbnailCache.getThumbnailFromFile(three[0].thumbnail_path);
    expect(shell.calls("read_file_as_base64").length).toBe(reads + 1);
  });

  it("puts the tile back and keeps the library when the back end refuses the deletion", async () => {
    shell.answer({
      delete_photo: () => Promise.reject("Failed to delete photo: locked"),
    });
    const panel = await renderPanel();
    removeTile("a.jpg");
    await expectToast("Delete Failed", "Failed to delete photo.");
    expect(panel.onPhotoDeleted).not.toHaveBeenCalled();
    expect(tileNames()).toContain("a.jpg");
    expect(
      screen.queryByText("Database Error - Working in Memory Mode"),
    ).toBeNull();
    expect(logs.error).toHaveBeenCalledWith(
      "Failed to delete photo from database:",
      "Failed to delete photo: locked",
    );
  });

  it("offers neither removal nor selection on a tile whose photo is still arriving", async () => {
    const gate = deferred<never>();
    shell.answer({
      select_photo_files: () => ["/in/slow.jpg"],
      import_photo_from_path: () => gate.promise,
    });
    const panel = await renderPanel();
    fireEvent.click(screen.getByRole("button", { name: /Add Photos/ }));
    await waitFor(() => expect(placeholderCount()).toBe(1));
    expect(
      within(tile("slow.jpg")).queryByRole("button", { name: "Remove photo" }),
    ).toBeNull();
    fireEvent.click(tile("slow.jpg"));
    expect(panel.onSelectPhoto).not.toHaveBeenCalled();
    expect(shell.calls("record_photo_selection")).toEqual([]);
  });
});

describe("Remove All", () => {
  it("is offered only with more than two photos, and names their count", async () => {
    shell.answer({ get_all_photos: () => photoList(three.slice(1)) });
    const panel = await renderPanel();
    expect(screen.queryByRole("button", { name: "Remove All" })).toBeNull();
    panel.unmount();

    shell.answer({ get_all_photos: () => photoList(three) });
    await renderPanel();
    fireEvent.click(screen.getByTitle("Remove all photos"));
    expect(
      within(dialog("Remove All Photos")).getByText(
        "Are you sure you want to remove all 3 photos? This action cannot be undone.",
      ),
    ).toBeInTheDocument();
  });

  it("deletes every photo, reports the back end's count and loads the list again", async () => {
    shell.answer({ delete_all_photos: () => 2 });
    const panel = await renderPanel(toLibraryPhoto(three[2]));
    shell.answer({ get_all_photos: () => photoList([]) });
    fireEvent.click(screen.getByTitle("Remove all photos"));
    press(dialog("Remove All Photos"), "Remove All");
    await expectToast("All Photos Deleted", "Successfully deleted 2 photos.");
    expect(panel.onPhotoDeleted).toHaveBeenCalledWith("a");
    await waitFor(() => expect(tileNames()).toEqual([]));
    expect(shell.calls("get_all_photos")).toHaveLength(2);
    expect(screen.getByText("No photos added yet")).toBeInTheDocument();
  });

  it("reports a failure without starting memory-only mode", async () => {
    shell.answer({
      delete_all_photos: () => Promise.reject("database is locked"),
    });
    const panel = await renderPanel();
    fireEvent.click(screen.getByTitle("Remove all photos"));
    press(dialog("Remove All Photos"), "Remove All");
    await expectToast(
      "Delete Failed",
      "Failed to delete all photos: database is locked",
    );
    expect(logs.error).toHaveBeenCalledWith(
      "Failed to delete all photos:",
      "database is locked",
    );
    expect(
      screen.queryByText("Database Error - Working in Memory Mode"),
    ).toBeNull();
    expect(tileNames()).toHaveLength(3);
    expect(panel.onPhotoDeleted).not.toHaveBeenCalled();
  });
});

describe("removing in memory-only mode", () => {
  async function memoryPanel(count: number) {
    shell.answer({ get_all_photos: () => Promise.reject("state not managed") });
    const panel = await renderPanel();
    const files = Array.from(
      { length: count },
      (_, i) => new File(["px"], `m${i + 1}.jpg`, { type: "image/jpeg" }),
    );
    fireEvent.change(screen.getByTestId("photo-file-chooser"), {
      target: { files },
    });
    await waitFor(() => expect(placeholderCount()).toBe(0));
    expect(tileNames()).toHaveLength(count);
    return panel;
  }

  it("removes a memory photo from the page only", async () => {
    const panel = await memoryPanel(2);
    removeTile("m1.jpg");
    await expectToast("Photo Removed", "Photo has been removed from memory.");
    expect(panel.onPhotoDeleted).toHaveBeenCalledWith("memory_1");
    expect(tileNames()).toEqual(["m2.jpg"]);
    expect(shell.calls("delete_photo")).toEqual([]);
  });

  it("empties memory on Remove All and reports the selected photo gone", async () => {
    const panel = await memoryPanel(3);
    fireEvent.click(tile("m2.jpg"));
    panel.select(panel.onSelectPhoto.mock.calls[0][0]);
    fireEvent.click(screen.getByTitle("Remove all photos"));
    press(dialog("Remove All Photos"), "Remove All");
    await expectToast(
      "All Photos Removed",
      "All photos have been removed from memory.",
    );
    expect(panel.onPhotoDeleted).toHaveBeenCalledWith("memory_2");
    expect(tileNames()).toEqual([]);
    expect(shell.calls("delete_all_photos")).toEqual([]);
    expect(screen.getByText("No photos in memory")).toBeInTheDocument();
  });
});
