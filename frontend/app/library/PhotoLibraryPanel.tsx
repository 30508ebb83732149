import { useCallback, useEffect, useRef, type ChangeEvent } from "react";
import { ConfirmDialog } from "../ui/ConfirmDialog";
import { useToast } from "../ui/toastContext";
import { addChosenFiles } from "./chosenFiles";
import { DropOverlay } from "./DropOverlay";
import { indexShownPhotos } from "./duplicates";
import { EmptyLibrary } from "./EmptyLibrary";
import type { ImportContext } from "./importContext";
import { LibraryToolbar } from "./LibraryToolbar";
import type { LibraryPhoto } from "./libraryPhoto";
import { MemoryModeBanner } from "./MemoryModeBanner";
import { addDroppedPaths, addPhotosFromDialog } from "./pathImports";
import { handleUploaded, handleUploadStarted } from "./phoneUploads";
import { PhotoGrid } from "./PhotoGrid";
import { QrCodePanel } from "./QrCodePanel";
import { useDragDrop } from "./useDragDrop";
import { useMemoryPhotos } from "./useMemoryPhotos";
import { useMobileUpload } from "./useMobileUpload";
import { usePhotoLibrary } from "./usePhotoLibrary";
import { usePhotoRemoval } from "./usePhotoRemoval";
import { usePlaceholders } from "./usePlaceholders";
import { useShellEvents } from "./useShellEvents";

interface PhotoLibraryPanelProps {
  selectedPhoto: LibraryPhoto | null;
  onSelectPhoto: (photo: LibraryPhoto) => void;
  onPhotoDeleted: (photoId: string) => void;
}

function LoadingPhotos() {
  return (
    <div className="flex items-center justify-center gap-2 py-8 text-sm text-apple-secondary">
      <div className="h-5 w-5 animate-spin rounded-full border-2 border-apple-blue border-t-transparent" />
      Loading photos...
    </div>
  );
}

export function PhotoLibraryPanel({
  selectedPhoto,
  onSelectPhoto,
  onPhotoDeleted,
}: PhotoLibraryPanelProps) {
  const library = usePhotoLibrary();
  const memory = useMemoryPhotos();
  const pending = usePlaceholders();
  const { showInfo, showError } = useToast();
  const mobile = useMobileUpload(showInfo, showError);
  const fileInput = useRef<HTMLInputElement>(null);

  const isMemoryMode = library.error !== null;
  const shownPhotos = isMemoryMode ? memory.memoryPhotos : library.photos;
  const context: ImportContext = {
    isMemoryMode,
    shownPhotos: indexShownPhotos(shownPhotos),
    addPlaceholders: pending.addPlaceholders,
    removePlaceholder: pending.removePlaceholder,
    removePlaceholderByKey: pending.removePlaceholderByKey,
    addPhotoToState: library.addPhotoToState,
    uploadPhoto: library.uploadPhoto,
    addPhotoToMemory: memory.addPhotoToMemory,
    showInfo,
    showError,
  };
  // Shell events arrive between renders; they act on the panel as it was last drawn.
  const latest = useRef(context);
  useEffect(() => {
    latest.current = context;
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
    },
    mobile.isServerRunning,
  );
  const removal = usePhotoRemoval({
    isMemoryMode,
    shownPhotos,
    selectedPhoto,
    deletePhoto: library.deletePhoto,
    refreshPhotos: library.refreshPhotos,
    removeMemoryPhoto: memory.removeMemoryPhoto,
    clearMemoryPhotos: memory.clearMemoryPhotos,
    onPhotoDeleted,
    showInfo,
    showError,
  });

  const handleAddPhotos = async () => {
    if (!(await addPhotosFromDialog(context))) fileInput.current?.click();
  };
  const handleFilesChosen = (event: ChangeEvent<HTMLInputElement>) => {
    const files = Array.from(event.target.files ?? []);
    event.target.value = "";
    if (files.length > 0) void addChosenFiles(context, files);
  };
  const selectPhoto = (photo: LibraryPhoto) => {
    if (photo.id === selectedPhoto?.id) return;
    onSelectPhoto(photo);
    void library.recordSelection(photo.id);
  };

  const tiles = [...pending.placeholders, ...shownPhotos];
  return (
    <div className="relative h-full">
      <div className="left-panel-scrollbar flex h-full flex-col gap-3 overflow-y-auto p-3">
        <LibraryToolbar
          isStartingServer={mobile.isStartingServer}
          isServerRunning={mobile.isServerRunning}
          onAddPhotos={() => void handleAddPhotos()}
          onStartMobileUpload={() => void mobile.startMobileUpload()}
        />
        <input
          ref={fileInput}
          type="file"
          multiple
          accept="image/*"
          className="hidden"
          data-testid="photo-file-chooser"
          onChange={handleFilesChosen}
        />
        {isMemoryMode && (
          <MemoryModeBanner onRetry={() => void library.refreshPhotos()} />
        )}
        {mobile.showQrPanel && (
          <QrCodePanel
            qrCodeDataUrl={mobile.qrCodeDataUrl}
            onStop={() => void mobile.stopMobileUpload()}
          />
        )}
        {library.isLoading && <LoadingPhotos />}
        {!library.isLoading && tiles.length > 0 && (
          <PhotoGrid
            photos={tiles}
            selectedId={selectedPhoto?.id}
            onSelect={selectPhoto}
            onRemove={removal.removalDialog.open}
          />
        )}
        {!library.isLoading &&
          shownPhotos.length === 0 &&
          !mobile.showQrPanel && <EmptyLibrary isMemoryMode={isMemoryMode} />}
        {!library.isLoading && shownPhotos.length > 2 && (
          <button
            type="button"
            title="Remove all photos"
            onClick={removal.removeAllDialog.open}
            className="self-center text-xs font-medium text-red-500 hover:text-red-600"
          >
            Remove All
          </button>
        )}
      </div>
      {isDragging && <DropOverlay />}
      <ConfirmDialog
        isOpen={removal.removalDialog.isOpen}
        title="Remove Photo"
        message="Are you sure you want to remove this photo?"
        confirmText="Remove"
        cancelText="Cancel"
        type="danger"
        onConfirm={removal.removalDialog.confirm}
        onCancel={removal.removalDialog.cancel}
      />
      <ConfirmDialog
        isOpen={removal.removeAllDialog.isOpen}
        title="Remove All Photos"
        message={`Are you sure you want to remove all ${shownPhotos.length} photos? This action cannot be undone.`}
        confirmText="Remove All"
        cancelText="Cancel"
        type="danger"
        onConfirm={removal.removeAllDialog.confirm}
        onCancel={removal.removeAllDialog.cancel}
      />
    </div>
  );
}
