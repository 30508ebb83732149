import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { LibraryPhoto } from "./libraryPhoto";
import { PhotoThumbnail } from "./PhotoThumbnail";
import {
  backendPhoto,
  installLibraryShell,
  silenceConsole,
  type LibraryShell,
} from "./testing/libraryShell";
import { toLibraryPhoto } from "./usePhotoLibrary";

let shell: LibraryShell;
beforeEach(() => {
  shell = installLibraryShell({
    read_file_as_base64: ({ filePath }) =>
      String(filePath).includes("missing")
        ? Promise.reject(`Failed to read file ${filePath}: No such file`)
        : btoa(String(filePath)),
  });
  silenceConsole();
});
afterEach(() => {
  shell.uninstall();
  vi.restoreAllMocks();
});

// Every test uses paths of its own, so that the page-wide cache answers none of them.
let counter = 0;
function libraryPhoto(name: string, path?: string): LibraryPhoto {
  counter += 1;
  return {
    ...toLibraryPhoto(backendPhoto(`id${counter}`, name)),
    thumbnail_path: path ?? `/thumbs/${counter}.jpg`,
  };
}

const memoryPhoto: LibraryPhoto = {
  ...libraryPhoto("phone.jpg", ""),
  id: "memory_1",
  dataUrl: "data:image/jpeg;base64,AAAA",
  thumbnail_path: "",
};

describe("PhotoThumbnail", () => {
  it("shows the cached thumbnail, named by the photo unless told otherwise", async () => {
    const photo = libraryPhoto("Beach.jpg");
    const { rerender } = render(
      <PhotoThumbnail photo={photo} className="tile" />,
    );
    expect(screen.getByTestId("thumbnail-loading")).toBeInTheDocument();
    const image = await screen.findByAltText("Beach.jpg");
    expect(image).toHaveAttribute(
      "src",
      `data:image/jpeg;base64,${btoa(photo.thumbnail_path!)}`,
    );
    expect(image).toHaveAttribute("loading", "lazy");
    expect(image).toHaveClass("tile");
    rerender(<PhotoThumbnail photo={photo} className="tile" alt="Chosen" />);
    expect(screen.getByAltText("Chosen")).toBeInTheDocument();
  });

  it.each([
    [
      "a placeholder",
      { ...libraryPhoto("x.jpg"), isPlaceholder: true },
      true,
      "Loading...",
    ],
    ["a memory photo", memoryPhoto, false, "No thumbnail"],
  ])(
    "shows %s without reading a file",
    async (_, photo, isPlaceholder, text) => {
      render(<PhotoThumbnail photo={photo} isPlaceholder={isPlaceholder} />);
      expect(await screen.findByText(text)).toBeInTheDocument();
      expect(shell.calls("read_file_as_base64")).toEqual([]);
    },
  );

  it("shows the No thumbnail box for a missing file and for a picture that cannot be shown", async () => {
    render(
      <PhotoThumbnail
        photo={libraryPhoto("gone.jpg", "/thumbs/missing.jpg")}
      />,
    );
    expect(await screen.findByText("No thumbnail")).toBeInTheDocument();

    render(<PhotoThumbnail photo={libraryPhoto("damaged.jpg")} />);
    fireEvent.error(await screen.findByAltText("damaged.jpg"));
    expect(screen.getAllByText("No thumbnail")).toHaveLength(2);
  });

  it("reads once for edits of the record that do not change its thumbnail", async () => {
    const photo = libraryPhoto("edit.jpg");
    const { rerender } = render(<PhotoThumbnail photo={photo} />);
    await screen.findByAltText("edit.jpg");
    rerender(
      <PhotoThumbnail
        photo={{ ...photo, dataUrl: "data:image/png;base64,AA" }}
      />,
    );
    expect(shell.calls("read_file_as_base64")).toHaveLength(1);
  });

  it("shows the new photo's thumbnail when the tile is given another photo", async () => {
    const first = libraryPhoto("first.jpg");
    const second = libraryPhoto("second.jpg");
    const { rerender } = render(<PhotoThumbnail photo={first} />);
    await screen.findByAltText("first.jpg");
    rerender(<PhotoThumbnail photo={second} />);
    await waitFor(() =>
      expect(screen.getByRole("img")).toHaveAttribute(
        "src",
        `data:image/jpeg;base64,${btoa(second.thumbnail_path!)}`,
      ),
    );
  });
});
