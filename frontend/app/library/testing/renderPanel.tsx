import { render, screen, waitFor, within } from "@testing-library/react";
import { expect, vi } from "vitest";
import type { LibraryPhoto } from "../libraryPhoto";

// Loads the panel with fresh modules, as a page load would: the photo list cache starts empty.
export async function renderPanel(selectedPhoto: LibraryPhoto | null = null) {
  vi.resetModules();
  const [{ PhotoLibraryPanel }, { ToastProvider }] = await Promise.all([
    import("../PhotoLibraryPanel"),
    import("../../ui/ToastProvider"),
  ]);
  const onSelectPhoto = vi.fn();
  const onPhotoDeleted = vi.fn();
  const panel = (selected: LibraryPhoto | null) => (
    <ToastProvider>
      <PhotoLibraryPanel
        selectedPhoto={selected}
        onSelectPhoto={onSelectPhoto}
        onPhotoDeleted={onPhotoDeleted}
      />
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

export const toastShown = (title: string, message: string) =>
  screen
    .queryAllByRole("status")
    .some(
      (item) =>
        within(item).queryByText(title) && within(item).queryByText(message),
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
