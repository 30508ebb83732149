import { useRef, useState, type ChangeEvent } from "react";
import { invoke } from "../shell/bridge";
import {
  databaseStartupFailure,
  databaseStartupNotice,
  dismissDatabaseNotice,
} from "../shell/databaseStartup";
import { ConfirmDialog } from "../ui/ConfirmDialog";
import { addChosenFiles } from "./chosenFiles";
import { EmptyLibrary } from "./EmptyLibrary";
import { useLibrary } from "./LibraryProvider";
import { LibraryNotice } from "./LibraryNotice";
import { LibraryToolbar } from "./LibraryToolbar";
import type { LibraryPhoto } from "./libraryPhoto";
import { MemoryModeBanner } from "./MemoryModeBanner";
import { addPhotosFromDialog } from "./pathImports";
import { PhotoGrid } from "./PhotoGrid";
import { QrCodePanel } from "./QrCodePanel";
import { usePhotoRemoval } from "./usePhotoRemoval";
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
  const {
    library,
    memory,
    placeholders,
    mobile,
    isMemoryMode,
    shownPhotos,
    context,
  } = useLibrary();
  const { showInfo, showError } = context;
  const fileInput = useRef<HTMLInputElement>(null);
  // Read at each render, so that a start-up run again by Retry shows what it found.
  const notice = databaseStartupNotice();
  const [, setDismissals] = useState(0);
  const dismissNotice = () => {
    dismissDatabaseNotice();
    setDismissals((count) => count + 1);
  };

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

  // The page's chooser opens only in answer to a user's gesture, which the native dialog
  // outlasts: the shell opens it through the page's listener, or the page tries itself when the
  // shell cannot.
  const openFileChooser = () => fileInput.current?.click();
  useShellEvents({ "open-file-chooser": openFileChooser }, true);
  const handleAddPhotos = async () => {
    if (await addPhotosFromDialog(context)) return;
    await invoke("open_page_file_chooser").catch(openFileChooser);
  };
  const handleFilesChosen = (event: ChangeEvent<HTMLInputElement>) => {
    const files = Array.from(event.target.files ?? []);
    event.target.value = "";
    if (files.length > 0) void addChosenFiles(context, files);
  };
  // A placeholder has nothing to edit yet: its photo is still on its way in.
  const selectPhoto = (photo: LibraryPhoto) => {
    if (photo.isPlaceholder || photo.id === selectedPhoto?.id) return;
    onSelectPhoto(photo);
    void library.recordSelection(photo.id);
  };

  const tiles = [...placeholders, ...shownPhotos];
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
          <MemoryModeBanner
            reason={databaseStartupFailure()}
            onRetry={() => void library.retryLibrary()}
          />
        )}
        {notice && <LibraryNotice text={notice} onDismiss={dismissNotice} />}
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
