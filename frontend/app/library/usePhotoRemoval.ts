import { useState } from "react";
import { invoke } from "../shell/bridge";
import { failureReason } from "./failureReason";
import { photoCount } from "./importContext";
import type { LibraryPhoto } from "./libraryPhoto";
import { thumbnailCache } from "./thumbnailCache";

type Notify = (title: string, message?: string) => void;

interface RemovalOptions {
  isMemoryMode: boolean;
  shownPhotos: LibraryPhoto[];
  selectedPhoto: LibraryPhoto | null;
  deletePhoto: (id: string) => Promise<boolean>;
  refreshPhotos: () => Promise<unknown>;
  removeMemoryPhoto: (id: string) => void;
  clearMemoryPhotos: () => void;
  onPhotoDeleted: (id: string) => void;
  showInfo: Notify;
  showError: Notify;
}

// Removing one photo or all of them, each after the user confirmed it.
export function usePhotoRemoval(options: RemovalOptions) {
  const [pendingRemoval, setPendingRemoval] = useState<string | null>(null);
  const [isRemoveAllOpen, setIsRemoveAllOpen] = useState(false);
  const { isMemoryMode, shownPhotos, showInfo, showError, onPhotoDeleted } =
    options;

  const removeOne = async (id: string) => {
    if (isMemoryMode) {
      options.removeMemoryPhoto(id);
      showInfo("Photo Removed", "Photo has been removed from memory.");
      onPhotoDeleted(id);
      return;
    }
    thumbnailCache.clearFileCache(
      shownPhotos.find((photo) => photo.id === id)?.thumbnail_path,
    );
    if (await options.deletePhoto(id)) {
      showInfo("Photo Deleted", "Photo has been removed successfully.");
      onPhotoDeleted(id);
    } else {
      showError("Delete Failed", "Failed to delete photo.");
    }
  };

  const reportSelectedGone = () => {
    if (options.selectedPhoto) onPhotoDeleted(options.selectedPhoto.id);
  };

  const removeAll = async () => {
    if (isMemoryMode) {
      options.clearMemoryPhotos();
      showInfo(
        "All Photos Removed",
        "All photos have been removed from memory.",
      );
      reportSelectedGone();
      return;
    }
    try {
      const count = await invoke<number>("delete_all_photos");
      showInfo(
        "All Photos Deleted",
        `Successfully deleted ${photoCount(count)}.`,
      );
      reportSelectedGone();
      await options.refreshPhotos();
    } catch (error) {
      console.error("Failed to delete all photos:", error);
      showError(
        "Delete Failed",
        `Failed to delete all photos: ${failureReason(error)}`,
      );
    }
  };

  return {
    removalDialog: {
      isOpen: pendingRemoval !== null,
      open: (photo: LibraryPhoto) => setPendingRemoval(photo.id),
      confirm: () => {
        if (pendingRemoval !== null) void removeOne(pendingRemoval);
        setPendingRemoval(null);
      },
      cancel: () => setPendingRemoval(null),
    },
    removeAllDialog: {
      isOpen: isRemoveAllOpen,
      open: () => setIsRemoveAllOpen(true),
      confirm: () => {
        void removeAll();
        setIsRemoveAllOpen(false);
      },
      cancel: () => setIsRemoveAllOpen(false),
    },
  };
}
