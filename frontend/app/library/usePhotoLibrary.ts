// The library photos in step with the back end's photo library. The list is kept for the whole
// page, so that coming back to the Library panel shows it without asking the back end again.
import { useCallback, useEffect, useRef, useState } from "react";
import { invoke } from "../shell/bridge";
import { retryDatabase } from "../shell/databaseStartup";
import { errorText, formatOfType, readFileAsDataUrl } from "./fileReading";
import { freshOperationState, type LibraryPhoto } from "./libraryPhoto";
import type { Photo, PhotoList } from "./photoRecord";

let photoListCache: LibraryPhoto[] | null = null;
let photoListLoad: Promise<LibraryPhoto[]> | null = null;

export function toLibraryPhoto(photo: Photo): LibraryPhoto {
  return {
    id: photo.id,
    name: photo.original_name,
    dataUrl: "",
    originalDataUrl: "",
    thumbnailDataUrl: "",
    operationState: freshOperationState(),
    file_size: photo.file_size,
    upload_time: photo.upload_time,
    last_selected_time: photo.last_selected_time,
    print_count: photo.print_count,
    last_print_time: photo.last_print_time,
    print_score: photo.print_score,
    width: photo.width,
    height: photo.height,
    format: photo.format,
    file_path: photo.file_path,
    thumbnail_path: photo.thumbnail_path,
  };
}

async function queryPhotos(): Promise<LibraryPhoto[]> {
  const answer = await invoke<PhotoList>("get_all_photos");
  photoListCache = answer.photos.map(toLibraryPhoto);
  return photoListCache;
}

// The first load of the page is shared by every mount that happens while it runs.
function sharedFirstLoad(): Promise<LibraryPhoto[]> {
  const query = queryPhotos();
  const settle = () => {
    if (photoListLoad === query) photoListLoad = null;
  };
  photoListLoad = query;
  query.then(settle, settle);
  return query;
}

async function listFor(useCache: boolean): Promise<LibraryPhoto[]> {
  if (!useCache) return queryPhotos();
  if (photoListCache) return photoListCache;
  if (photoListLoad) {
    await photoListLoad;
    return photoListCache ?? [];
  }
  return sharedFirstLoad();
}

const withoutId = (list: LibraryPhoto[], id: string) =>
  list.filter((photo) => photo.id !== id);

// A refused deletion puts the photo back where it stood, unless a later change brought it back.
function putBack(list: LibraryPhoto[], removed: LibraryPhoto[], id: string) {
  const photo = removed.find((item) => item.id === id);
  if (!photo || list.some((item) => item.id === id)) return list;
  const at = Math.min(removed.indexOf(photo), list.length);
  return [...list.slice(0, at), photo, ...list.slice(at)];
}

// The shell's refusal of a library command while the library's state is not registered, that is
// while the library's start-up has not succeeded: the only per-item failure that means the library
// cannot be used at all.
function isLibraryUnavailable(rejection: unknown): boolean {
  return (
    typeof rejection === "string" &&
    /\bstate \S+ is not registered$/.test(rejection)
  );
}

export type UploadResult = { photo: Photo } | { failure: string };

function inFront(list: LibraryPhoto[], photo: LibraryPhoto): LibraryPhoto[] {
  return list.some((item) => item.id === photo.id) ? list : [photo, ...list];
}

async function sendUpload(file: File): Promise<Photo> {
  const dataUrl = await readFileAsDataUrl(file);
  const request = {
    original_name: file.name,
    data: dataUrl.slice(dataUrl.indexOf(",") + 1),
    format: formatOfType(file.type),
  };
  return invoke<Photo>("upload_photo", { request });
}

export function usePhotoLibrary() {
  const [photos, setPhotos] = useState<LibraryPhoto[]>([]);
  const [isLoading, setIsLoading] = useState(true);
  const [error, setError] = useState<unknown>(null);
  // The list as last drawn, so that a refused deletion can put its photo back in place.
  const shown = useRef(photos);
  useEffect(() => {
    shown.current = photos;
  });

  const loadPhotos = useCallback(async (useCache: boolean) => {
    setIsLoading(true);
    setError(null);
    try {
      setPhotos(await listFor(useCache));
    } catch (rejection) {
      console.error("Failed to load photos:", rejection);
      setError(rejection);
    } finally {
      setIsLoading(false);
    }
  }, []);

  useEffect(() => {
    void loadPhotos(true);
  }, [loadPhotos]);

  const refreshPhotos = useCallback(async () => {
    photoListCache = null;
    await loadPhotos(false);
  }, [loadPhotos]);

  // Retry: the library's start-up runs again when it has not succeeded, then the list is loaded.
  // A failed start-up has written its own console line, and the list load then fails in turn.
  const retryLibrary = useCallback(async () => {
    await retryDatabase().catch(() => undefined);
    await refreshPhotos();
  }, [refreshPhotos]);

  // A failure of one photo is that photo's; only an unusable library starts memory-only mode.
  const noteFailure = useCallback((rejection: unknown) => {
    if (isLibraryUnavailable(rejection)) setError(rejection);
  }, []);

  const uploadPhoto = useCallback(
    async (file: File): Promise<UploadResult> => {
      try {
        return { photo: await sendUpload(file) };
      } catch (rejection) {
        console.error("Failed to upload photo:", rejection);
        noteFailure(rejection);
        return { failure: errorText(rejection) };
      }
    },
    [noteFailure],
  );

  const addPhotoToState = useCallback((photo: Photo) => {
    const record = toLibraryPhoto(photo);
    setPhotos((list) => inFront(list, record));
    if (photoListCache) photoListCache = inFront(photoListCache, record);
  }, []);

  const deletePhoto = useCallback(
    async (photoId: string) => {
      const removed = shown.current;
      setPhotos((list) => withoutId(list, photoId));
      const cached = photoListCache;
      if (cached) photoListCache = withoutId(cached, photoId);
      try {
        await invoke("delete_photo", { photoId });
        return true;
      } catch (rejection) {
        console.error("Failed to delete photo from database:", rejection);
        setPhotos((list) => putBack(list, removed, photoId));
        if (cached && photoListCache) {
          photoListCache = putBack(photoListCache, cached, photoId);
        }
        noteFailure(rejection);
        return false;
      }
    },
    [noteFailure],
  );

  const recordSelection = useCallback(async (photoId: string) => {
    try {
      await invoke("record_photo_selection", { photoId });
      return true;
    } catch (rejection) {
      console.error("Failed to record photo selection:", rejection);
      return false;
    }
  }, []);

  return {
    photos,
    isLoading,
    error,
    refreshPhotos,
    retryLibrary,
    uploadPhoto,
    addPhotoToState,
    deletePhoto,
    recordSelection,
  };
}
