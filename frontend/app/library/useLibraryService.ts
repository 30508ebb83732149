// The photo library as the whole page holds it: the library list, the photos kept in memory, the
// placeholders of items on their way in, the phone upload server, and the subscriptions to drops
// and upload events. It lives above the side panels, so that whatever panel is shown a drop or a
// phone upload is imported, and the Library panel shows the true state when it comes back.
import { useCallback, useLayoutEffect, useRef } from "react";
import { useToast } from "../ui/toastContext";
import { indexShownPhotos } from "./duplicates";
import { importKeptPhotos } from "./memoryTransfer";
import { addDroppedPaths } from "./pathImports";
import {
  handleUploaded,
  handleUploadFailed,
  handleUploadStarted,
  type PhoneContext,
} from "./phoneUploads";
import { useDragDrop } from "./useDragDrop";
import { useMemoryPhotos } from "./useMemoryPhotos";
import { useMobileUpload } from "./useMobileUpload";
import { usePendingUploads } from "./usePendingUploads";
import { usePhotoLibrary } from "./usePhotoLibrary";
import { usePlaceholders } from "./usePlaceholders";
import { useShellEvents } from "./useShellEvents";

export function useLibraryService() {
  const library = usePhotoLibrary();
  const memory = useMemoryPhotos();
  const pending = usePlaceholders();
  const { showInfo, showError } = useToast();
  const mobile = useMobileUpload(showInfo, showError);

  const phoneUploads = usePendingUploads();

  const isMemoryMode = library.error !== null;
  const shownPhotos = isMemoryMode ? memory.memoryPhotos : library.photos;
  const context: PhoneContext = {
    isMemoryMode,
    isMemoryModeNow: library.isMemoryModeNow,
    shownPhotos: indexShownPhotos(shownPhotos),
    addPlaceholders: pending.addPlaceholders,
    removePlaceholder: pending.removePlaceholder,
    removePlaceholderByKey: pending.removePlaceholderByKey,
    addPhotoToState: library.addPhotoToState,
    uploadPhoto: library.uploadPhoto,
    addPhotoToMemory: memory.addPhotoToMemory,
    showInfo,
    showError,
    isReceiving: mobile.isServerRunning,
    uploadStarted: phoneUploads.add,
    uploadEnded: phoneUploads.remove,
  };
  // Shell events arrive between renders; they act on the library as it was last drawn. Set as
  // the drawing is committed, before any later event can run: an upload announced just after
  // Stop was drawn must see the server stopped, not wait for the effects after the paint.
  const latest = useRef(context);
  const kept = useRef(memory.memoryPhotos);
  useLayoutEffect(() => {
    latest.current = context;
    kept.current = memory.memoryPhotos;
  });

  const { isDragging } = useDragDrop(
    useCallback(
      (paths: string[]) => addDroppedPaths(latest.current, paths),
      [],
    ),
  );
  useShellEvents(
    {
      "file-upload-started": (payload) =>
        handleUploadStarted(latest.current, payload),
      "file-uploaded": (payload) =>
        void handleUploaded(latest.current, payload),
      "file-upload-failed": (payload) =>
        handleUploadFailed(latest.current, payload),
    },
    mobile.isServerRunning || phoneUploads.count > 0,
  );

  // Retry: once the library lists again, what was kept in memory meanwhile goes into it.
  const { retryLibrary: retryListing } = library;
  const { removeMemoryPhoto } = memory;
  const retryLibrary = useCallback(async () => {
    const listed = await retryListing();
    if (!listed || kept.current.length === 0) return;
    await importKeptPhotos({
      context: latest.current,
      kept: kept.current,
      listed,
      removeMemoryPhoto,
    });
  }, [retryListing, removeMemoryPhoto]);

  return {
    library: { ...library, retryLibrary },
    memory,
    placeholders: pending.placeholders,
    mobile,
    isDragging,
    isMemoryMode,
    shownPhotos,
    context,
  };
}

export type LibraryService = ReturnType<typeof useLibraryService>;
