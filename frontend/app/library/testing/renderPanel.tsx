import { render, screen, waitFor, within } from "@testing-library/react";
import { expect, vi } from "vitest";
import type { LibraryPhoto } from "../libraryPhoto";

// Loads the panel under the page's library, with fresh modules as a page load would: the photo
// list cache starts empty. `beforeRender` runs on those fresh modules first (the page's start-up).
export async function renderPanel(
  selectedPhoto: LibraryPhoto | null = null,
  beforeRender: () => Promise<unknown> = async () => undefined,
) {
  vi.resetModules();
  await beforeRender();
  const [
    { PhotoLibraryPanel },
    { LibraryDropOverlay, LibraryProvider },
    { ToastProvider },
  ] = await Promise.all([
    import("../PhotoLibraryPanel"),
    import("../LibraryProvider"),
    import("../../ui/ToastProvider"),
  ]);
  const onSelectPhoto = vi.fn();
  const onPhotoDeleted = vi.fn();
  // The panel can be taken away and shown again under the same library, as another side panel
  // takes its place.
  const panel = (selected: LibraryPhoto | null, isShown = true) => (
    <ToastProvider>
      <LibraryProvider>
        {isShown && (
          <PhotoLibraryPanel
            selectedPhoto={selected}
            onSelectPhoto={onSelectPhoto}
            onPhotoDeleted={onPhotoDeleted}
          />
        )}
        <LibraryDropOverlay />
      </LibraryProvider>
    </ToastProvider>
  );
  const view = render(panel(selectedPhoto));
  await waitFor(() =>
    expect(screen.queryByText("Loading photos...")).toBeNull(),
  );
  return {
    ...view,
    onSelectPhoto,
    onPhotoDeleted,
    select: (photo: LibraryPhoto | null) => view.rerender(panel(photo)),
    hidePanel: () => view.rerender(panel(selectedPhoto, false)),
    showPanel: () => view.rerender(panel(selectedPhoto)),
  };
}

export const tileNames = () =>
  screen
    .queryAllByRole("listitem")
    .map((tile) => tile.getAttribute("aria-label"));

export const placeholderCount = () =>
  screen
    .queryAllByRole("listitem")
    .filter((tile) => within(tile).queryByText("Loading...")).length;

// A message of several lines is matched as the page shows its text, with the line breaks as
// single spaces.
export const toastShown = (title: string, message: string) =>
  screen
    .queryAllByRole("status")
    .some(
      (item) =>
        within(item).queryByText(title) &&
        within(item).queryByText(message.replace(/\s+/g, " ")),
    );

export async function expectToast(title: string, message: string) {
  await waitFor(() =>
    expect(toastShown(title, message), `toast "${title}" / "${message}"`).toBe(
      true,
    ),
  );
}

export const hasToast = (title: string) =>
  screen
    .queryAllByRole("status")
    .some((item) => within(item).queryByText(title));
