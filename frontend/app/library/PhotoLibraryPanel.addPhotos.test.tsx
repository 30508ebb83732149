import {
  act,
  cleanup,
  fireEvent,
  screen,
  waitFor,
} from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  expectToast,
  hasToast,
  placeholderCount,
  renderPanel,
  tileNames,
} from "./testing/renderPanel";
import {
  backendPhoto,
  deferred,
  fileMetadata,
  installLibraryShell,
  photoList,
  silenceConsole,
  unregistered,
  type LibraryShell,
} from "./testing/libraryShell";

let shell: LibraryShell;
let logs: ReturnType<typeof silenceConsole>;
let chooserClick: ReturnType<typeof vi.spyOn>;
let imported = 0;
beforeEach(() => {
  imported = 0;
  shell = installLibraryShell({
    get_all_photos: () => photoList([backendPhoto("a", "a.jpg")]),
    read_file_as_base64: () => "",
    // Every picked path has the size of the shown photos unless a test says otherwise.
    get_file_metadata: () => fileMetadata(backendPhoto("any").file_size),
    import_photo_from_path: ({ filePath }) => {
      imported += 1;
      return backendPhoto(`new${imported}`, String(filePath).split("/").pop());
    },
    upload_photo: ({ request }) =>
      backendPhoto(
        `up_${(request as { original_name: string }).original_name}`,
        (request as { original_name: string }).original_name,
      ),
  });
  logs = silenceConsole();
  chooserClick = vi
    .spyOn(HTMLInputElement.prototype, "click")
    .mockImplementation(() => {});
});
afterEach(() => {
  cleanup();
  shell.uninstall();
  vi.restoreAllMocks();
});

const addPhotos = () =>
  fireEvent.click(screen.getByRole("button", { name: /Add Photos/ }));
const choose = (files: File[]) =>
  fireEvent.change(screen.getByTestId("photo-file-chooser"), {
    target: { files },
  });
const image = (name: string, type = "image/jpeg") =>
  new File(["pixels"], name, { type });
const sizedImage = (name: string, size: number) =>
  new File(["x".repeat(size)], name, { type: "image/jpeg" });

describe("Add Photos through the native dialog", () => {
  it.each([
    ["cancelled", () => []],
    ["answering something else", () => "nothing"],
    ["failing", () => Promise.reject("no display")],
  ])(
    "opens the page's own file chooser when the dialog is %s",
    async (_, answer) => {
      shell.answer({ select_photo_files: answer });
      await renderPanel();
      addPhotos();
      await waitFor(() => expect(chooserClick).toHaveBeenCalledTimes(1));
      expect(shell.calls("import_photo_from_path")).toEqual([]);
    },
  );

  it.each([
    ["through the shell, which opens it from its own script", true],
    ["itself when the shell cannot", false],
  ])(
    "opens the page's chooser after a cancelled dialog %s",
    async (_, shellOpens) => {
      shell.answer({
        select_photo_files: () => [],
        open_page_file_chooser: () => {
          if (!shellOpens) return Promise.reject("command not found");
          shell.emit("open-file-chooser", null);
          return null;
        },
      });
      await renderPanel();
      await waitFor(() =>
        expect(shell.isListening("open-file-chooser")).toBe(true),
      );
      addPhotos();
      await waitFor(() => expect(chooserClick).toHaveBeenCalledTimes(1));
      expect(shell.calls("open_page_file_chooser")).toHaveLength(1);
      await act(() => Promise.resolve());
      expect(chooserClick).toHaveBeenCalledTimes(1);
    },
  );

  it("skips photos already in the library by name, whatever the folder and case", async () => {
    shell.answer({ select_photo_files: () => ["/elsewhere/A.JPG"] });
    await renderPanel();
    addPhotos();
    await expectToast("Duplicate Photos", "All selected photos already exist.");
    expect(shell.calls("import_photo_from_path")).toEqual([]);
    expect(chooserClick).not.toHaveBeenCalled();
  });

  it.each([
    ["has another size", () => fileMetadata(999)],
    ["is gone", () => fileMetadata(null)],
    ["cannot be measured", () => Promise.reject("denied")],
  ])(
    "imports a path named like a shown photo when the file %s",
    async (_, metadata) => {
      shell.answer({
        select_photo_files: () => ["/card2/A.JPG"],
        get_file_metadata: metadata,
      });
      await renderPanel();
      addPhotos();
      await waitFor(() =>
        expect(shell.calls("import_photo_from_path")).toEqual([
          { filePath: "/card2/A.JPG" },
        ]),
      );
      expect(shell.calls("get_file_metadata")).toEqual([
        { filePath: "/card2/A.JPG" },
      ]);
      expect(hasToast("Duplicate Photos")).toBe(false);
    },
  );

  it("keeps both photos of one name from two cards and skips one picked again", async () => {
    const sizes = new Map([["/card2/A.JPG", 999]]);
    shell.answer({
      select_photo_files: () => ["/card2/A.JPG"],
      get_file_metadata: ({ filePath }) =>
        fileMetadata(sizes.get(String(filePath)) ?? null),
      import_photo_from_path: ({ filePath }) => ({
        ...backendPhoto("a2", "A.JPG"),
        file_size: sizes.get(String(filePath)),
      }),
    });
    await renderPanel();
    addPhotos();
    await expectToast("Upload Complete", "Successfully uploaded 1 photo.");
    expect(tileNames()).toEqual(["A.JPG", "a.jpg"]);
    addPhotos();
    await expectToast("Duplicate Photos", "All selected photos already exist.");
    expect(shell.calls("import_photo_from_path")).toHaveLength(1);
    expect(tileNames()).toEqual(["A.JPG", "a.jpg"]);
  });

  it("imports the new photos with an accepted extension and names the others with the reason", async () => {
    shell.answer({
      select_photo_files: () => [
        "/p/a.JPG",
        "/p/b.tif",
        "/p/c.heic",
        "/p/notes.txt",
      ],
    });
    await renderPanel();
    addPhotos();
    await expectToast("Upload Complete", "Successfully uploaded 1 photo.");
    await expectToast(
      "Photos Not Added",
      "3 photos were not added:\na.JPG: already in the library\nc.heic: not a supported photo type\nnotes.txt: not a supported photo type",
    );
    expect(shell.calls("import_photo_from_path")).toEqual([
      { filePath: "/p/b.tif" },
    ]);
    expect(tileNames()).toEqual(["b.tif", "a.jpg"]);
    expect(hasToast("Duplicate Photos")).toBe(false);
  });

  it("reports a pick of which nothing has an accepted extension", async () => {
    shell.answer({ select_photo_files: () => ["/p/c.heic"] });
    await renderPanel();
    addPhotos();
    await expectToast(
      "Photo Not Added",
      "1 photo was not added:\nc.heic: not a supported photo type",
    );
    expect(hasToast("Upload Complete")).toBe(false);
    expect(shell.calls("import_photo_from_path")).toEqual([]);
    expect(chooserClick).not.toHaveBeenCalled();
  });

  it("runs at most four imports at once behind placeholders and counts only the successes", async () => {
    const paths = Array.from({ length: 9 }, (_, i) => `/pics/photo${i}.jpg`);
    const gates = paths.map(() => deferred<void>());
    let inFlight = 0;
    let mostInFlight = 0;
    shell.answer({
      select_photo_files: () => paths,
      import_photo_from_path: async ({ filePath }) => {
        const i = paths.indexOf(String(filePath));
        inFlight += 1;
        mostInFlight = Math.max(mostInFlight, inFlight);
        try {
          await gates[i].promise;
        } finally {
          inFlight -= 1;
        }
        return backendPhoto(`n${i}`, `photo${i}.jpg`);
      },
    });
    await renderPanel();
    addPhotos();
    await waitFor(() =>
      expect(shell.calls("import_photo_from_path")).toHaveLength(4),
    );
    expect(placeholderCount()).toBe(9);
    expect(tileNames().slice(0, 9)).toEqual(
      paths.map((_, i) => `photo${i}.jpg`),
    );

    await act(async () =>
      gates[1].reject("Failed to import photo: not an image"),
    );
    await waitFor(() =>
      expect(shell.calls("import_photo_from_path")).toHaveLength(5),
    );
    expect(placeholderCount()).toBe(8);
    expect(logs.error).toHaveBeenCalledWith(
      "Failed to import photo:",
      "/pics/photo1.jpg",
      "Failed to import photo: not an image",
    );

    await act(async () => gates.forEach((gate) => gate.resolve()));
    await expectToast("Upload Complete", "Successfully uploaded 8 photos.");
    await expectToast(
      "Photo Not Added",
      "1 photo was not added:\nphoto1.jpg: Failed to import photo: not an image",
    );
    expect(mostInFlight).toBe(4);
    expect(placeholderCount()).toBe(0);
    expect(tileNames()).toHaveLength(9);
    expect(hasToast("Upload Failed")).toBe(false);
  });
});

describe("the page's file chooser", () => {
  it("uploads the images of a selection and names the other files", async () => {
    await renderPanel();
    choose([
      image("kid.png", "image/png"),
      new File(["text"], "notes.txt", { type: "text/plain" }),
    ]);
    await expectToast("Upload Complete", "Successfully uploaded 1 photo.");
    await expectToast(
      "Photo Not Added",
      "1 photo was not added:\nnotes.txt: not an image file",
    );
    expect(shell.calls("upload_photo")).toEqual([
      {
        request: {
          original_name: "kid.png",
          data: btoa("pixels"),
          format: "png",
        },
      },
    ]);
    expect(tileNames()).toEqual(["kid.png", "a.jpg"]);
  });

  it("refuses a selection without images", async () => {
    await renderPanel();
    choose([new File(["text"], "notes.txt", { type: "text/plain" })]);
    await expectToast(
      "No valid image files",
      "Please select image files only.",
    );
    expect(shell.calls("upload_photo")).toEqual([]);
  });

  it("takes a chooser closed without a selection for no selection at all", async () => {
    await renderPanel();
    choose([]);
    await act(async () => {});
    expect(screen.queryAllByRole("status")).toEqual([]);
  });

  it.each([
    [
      ["A.jpg"],
      "Duplicate Photo",
      'Photo "A.jpg" already exists and was skipped.',
    ],
    [
      ["A.jpg", "b.jpg", "c.jpg"],
      "Duplicate Photos",
      "2 duplicate photos were skipped.",
    ],
  ])("reports the duplicates among %j", async (names, title, message) => {
    shell.answer({
      get_all_photos: () =>
        photoList([backendPhoto("a", "a.jpg"), backendPhoto("b", "B.JPG")]),
    });
    await renderPanel();
    choose(names.map((name) => sizedImage(name, 1234)));
    await expectToast(title, message);
    await waitFor(() =>
      expect(
        shell
          .calls("upload_photo")
          .map(
            (args) => (args.request as { original_name: string }).original_name,
          ),
      ).toEqual(names.slice(2)),
    );
  });

  it("uploads a file named like a shown photo when its size differs", async () => {
    await renderPanel();
    choose([sizedImage("A.jpg", 999)]);
    await expectToast("Upload Complete", "Successfully uploaded 1 photo.");
    expect(tileNames()).toEqual(["A.jpg", "a.jpg"]);
    expect(hasToast("Duplicate Photo")).toBe(false);
  });

  it("reports a failed upload in the batch's toast and keeps the library", async () => {
    shell.answer({
      upload_photo: ({ request }) => {
        const name = (request as { original_name: string }).original_name;
        return name === "bad.jpg"
          ? Promise.reject("Failed to upload photo: disk full")
          : backendPhoto("ok", name);
      },
    });
    await renderPanel();
    choose([image("bad.jpg"), image("good.jpg")]);
    await expectToast("Upload Complete", "Successfully uploaded 1 photo.");
    await expectToast(
      "Photo Not Added",
      "1 photo was not added:\nbad.jpg: Failed to upload photo: disk full",
    );
    expect(tileNames()).toEqual(["good.jpg", "a.jpg"]);
    expect(
      screen.queryByText("Database Error - Working in Memory Mode"),
    ).toBeNull();
  });

  it("keeps photos in memory, numbered from 1, once the library turns out unusable, until Retry lists it and takes them in", async () => {
    shell.answer({
      upload_photo: () => Promise.reject(unregistered("upload_photo")),
      get_debug_info: () => null,
      init_photo_database: () => null,
    });
    const panel = await renderPanel();
    choose([image("first.jpg")]);
    expect(
      await screen.findByText("Database Error - Working in Memory Mode"),
    ).toBeInTheDocument();
    expect(
      screen.getByText("Photos will not be saved permanently"),
    ).toBeInTheDocument();
    await waitFor(() => expect(placeholderCount()).toBe(0));
    expect(screen.getByText("No photos in memory")).toBeInTheDocument();
    expect(
      screen.getByText("Database unavailable - photos will not be saved"),
    ).toBeInTheDocument();

    choose([image("m1.jpg"), image("m2.png", "image/png")]);
    await expectToast("Upload Complete", "Successfully uploaded 2 photos.");
    expect(tileNames()).toEqual(["m1.jpg", "m2.png"]);
    expect(shell.calls("upload_photo")).toHaveLength(1);
    for (const name of ["m1.jpg", "m2.png"])
      fireEvent.click(screen.getByRole("listitem", { name }));
    expect(
      panel.onSelectPhoto.mock.calls.map(([photo]) => [photo.id, photo.format]),
    ).toEqual([
      ["memory_1", "jpeg"],
      ["memory_2", "png"],
    ]);
    expect(panel.onSelectPhoto.mock.calls[0][0]).toMatchObject({
      dataUrl: `data:image/jpeg;base64,${btoa("pixels")}`,
      file_size: 6,
      print_count: 0,
      file_path: "",
      thumbnail_path: "",
    });

    shell.answer({
      get_all_photos: () =>
        photoList([backendPhoto("ok", "good.jpg"), backendPhoto("a", "a.jpg")]),
      upload_photo: ({ request }) => {
        const name = (request as { original_name: string }).original_name;
        return backendPhoto(`up_${name}`, name);
      },
    });
    fireEvent.click(screen.getByRole("button", { name: "Retry Database" }));
    await expectToast("Upload Complete", "Successfully uploaded 2 photos.");
    // The panel lists the library once the listing that follows the imports has answered.
    await waitFor(() =>
      expect(tileNames()).toEqual(["m2.png", "m1.jpg", "good.jpg", "a.jpg"]),
    );
    expect(
      screen.queryByText("Database Error - Working in Memory Mode"),
    ).toBeNull();
  });
});
