// The library photos in step with the back end's photo library. The list is kept for the whole
// page, so that coming back to the Library panel shows it without asking the back end again.
import { useCallback, useEffect, useRef, useState } from "react";
import { base64Of } from "../imaging/dataUrls";
import { invoke } from "../shell/bridge";
import { retryDatabase } from "../shell/databaseStartup";
import { formatOfType, readFileAsDataUrl } from "./fileReading";
import { failureReason, isLibraryUnavailable } from "./failureReason";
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

export type UploadResult = { photo: Photo } | { failure: string };

function inFront(list: LibraryPhoto[], photo: LibraryPhoto): LibraryPhoto[] {
  return list.some((item) => item.id === photo.id) ? list : [photo, ...list];
}

// What upload_photo takes: the photo's name, its bytes as base64 text and its format.
export interface UploadRequest {
  original_name: string;
  data: string;
  format: string;
}

export function uploadRequestOf(
  name: string,
  dataUrl: string,
  format: string,
): UploadRequest {
  return {
    original_name: name,
    data: base64Of(dataUrl),
    format,
  };
}

async function requestOfFile(file: File): Promise<UploadRequest> {
  const dataUrl = await readFileAsDataUrl(file);
  return uploadRequestOf(file.name, dataUrl, formatOfType(file.type));
}

export function usePhotoLibrary() {
  const [photos, setPhotos] = useState<LibraryPhoto[]>([]);
  const [isLoading, setIsLoading] = useState(true);
  const [error, setErrorState] = useState<unknown>(null);
  // Read by batches still running, which must know the mode before the page is drawn again.
  const errorNow = useRef<unknown>(null);
  const setError = useCallback((rejection: unknown) => {
    errorNow.current = rejection;
    setErrorState(rejection);
  }, []);
  // The list as last drawn, so that a refused deletion can put its photo back in place.
  const shown = useRef(photos);
  useEffect(() => {
    shown.current = photos;
  });

  // Answers the list loaded, or null when the load failed.
  const loadPhotos = useCallback(
    async (useCache: boolean): Promise<LibraryPhoto[] | null> => {
      setIsLoading(true);
      setError(null);
      try {
        const list = await listFor(useCache);
        setPhotos(list);
        return list;
      } catch (rejection) {
        console.error("Failed to load photos:", rejection);
        setError(rejection);
        return null;
      } finally {
        setIsLoading(false);
      }
    },
    [setError],
  );

  useEffect(() => {
    void loadPhotos(true);
  }, [loadPhotos]);

  const refreshPhotos = useCallback(async () => {
    photoListCache = null;
    return loadPhotos(false);
  }, [loadPhotos]);

  // Retry: the library's start-up runs again when it has not succeeded, then the list is loaded.
  // A failed start-up has written its own console line, and the list load then fails in turn.
  // Answers the list, or null when the library still cannot be listed.
  const retryLibrary = useCallback(async () => {
    await retryDatabase().catch(() => undefined);
    return refreshPhotos();
  }, [refreshPhotos]);

  // A failure of one photo is that photo's; only an unusable library starts memory-only mode.
  const noteFailure = useCallback(
    (rejection: unknown) => {
      if (isLibraryUnavailable(rejection)) setError(rejection);
    },
    [setError],
  );

  // A file chosen in the page, or a photo kept in memory, sent to the library.
  const uploadPhoto = useCallback(
    async (photo: File | UploadRequest): Promise<UploadResult> => {
      try {
        const request =
          photo instanceof File ? await requestOfFile(photo) : photo;
        return { photo: await invoke<Photo>("upload_photo", { request }) };
      } catch (rejection) {
        console.error("Failed to upload photo:", rejection);
        noteFailure(rejection);
        return { failure: failureReason(rejection) };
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

  const isMemoryModeNow = useCallback(() => errorNow.current !== null, []);

  return {
    photos,
    isLoading,
    error,
    isMemoryModeNow,
    refreshPhotos,
    retryLibrary,
    uploadPhoto,
    addPhotoToState,
    deletePhoto,
    recordSelection,
  };
}
