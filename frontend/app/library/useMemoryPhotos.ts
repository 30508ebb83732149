import { useCallback, useRef, useState } from "react";
import { formatOfType, readFileAsDataUrl } from "./fileReading";
import { freshOperationState, type LibraryPhoto } from "./libraryPhoto";

function memoryPhoto(id: string, file: File, dataUrl: string): LibraryPhoto {
  return {
    id,
    name: file.name,
    dataUrl,
    originalDataUrl: dataUrl,
    thumbnailDataUrl: dataUrl,
    operationState: freshOperationState(),
    file_size: file.size,
    upload_time: new Date().toISOString(),
    print_count: 0,
    width: 0,
    height: 0,
    format: formatOfType(file.type),
    file_path: "",
    thumbnail_path: "",
  };
}

// Photos that live only in the page while the library cannot be used.
export function useMemoryPhotos() {
  const [memoryPhotos, setMemoryPhotos] = useState<LibraryPhoto[]>([]);
  // A ref, not state: the adds of one batch run side by side and each needs a number of its own.
  const memoryPhotoCounter = useRef(1);

  const addPhotoToMemory = useCallback(async (file: File) => {
    try {
      const dataUrl = await readFileAsDataUrl(file);
      const id = `memory_${memoryPhotoCounter.current}`;
      memoryPhotoCounter.current += 1;
      setMemoryPhotos((list) => [...list, memoryPhoto(id, file, dataUrl)]);
      return id;
    } catch (error) {
      console.error("Failed to upload photo to memory:", error);
      return null;
    }
  }, []);

  const removeMemoryPhoto = useCallback((id: string) => {
    setMemoryPhotos((list) => list.filter((photo) => photo.id !== id));
  }, []);

  const clearMemoryPhotos = useCallback(() => setMemoryPhotos([]), []);

  return {
    memoryPhotos,
    addPhotoToMemory,
    removeMemoryPhoto,
    clearMemoryPhotos,
  };
}
