// Loads the picture the canvas draws. Only the latest load counts; a source already shown is
// not loaded again, and the shown picture stays until its successor has loaded, so that the
// canvas never goes blank between an edit and its result.
import { useEffect, useRef, useState } from "react";
import { loadImageElement } from "../imaging/canvasImages";
import type { LibraryPhoto } from "../library/libraryPhoto";
import { canvasImageSource } from "./canvasSource";

export interface CanvasImageEvents {
  onCleared: () => void;
  onLoaded: (image: HTMLImageElement) => void;
  onFailed: () => void;
}

export function useCanvasImage(
  photo: LibraryPhoto | null,
  processedImageUrl: string | null,
  isImageLibraryReady: boolean,
  events: CanvasImageEvents,
) {
  const [loadedImage, setLoadedImage] = useState<HTMLImageElement | null>(null);
  const [isImageLoaded, setIsImageLoaded] = useState(false);
  const lastLoadedSource = useRef("");
  const isShown = useRef(false);
  isShown.current = isImageLoaded && loadedImage !== null;
  const latestLoad = useRef(0);
  const latestEvents = useRef(events);
  latestEvents.current = events;

  useEffect(() => {
    if (!photo) {
      latestLoad.current += 1;
      setLoadedImage(null);
      setIsImageLoaded(false);
      latestEvents.current.onCleared();
      return;
    }
    const source = canvasImageSource(photo, processedImageUrl);
    if (isShown.current && source === lastLoadedSource.current) return;
    const load = ++latestLoad.current;
    const failed = () => {
      if (load !== latestLoad.current) return;
      console.error("Failed to load image");
      setIsImageLoaded(false);
      latestEvents.current.onFailed();
    };
    if (!source) {
      failed();
      return;
    }
    loadImageElement(source).then((image) => {
      if (load !== latestLoad.current) return;
      lastLoadedSource.current = source;
      setLoadedImage(image);
      setIsImageLoaded(true);
      latestEvents.current.onLoaded(image);
    }, failed);
  }, [photo, photo?.dataUrl, processedImageUrl, isImageLibraryReady]);

  useEffect(
    () => () => {
      latestLoad.current += 1;
    },
    [],
  );

  return { loadedImage, isImageLoaded, setIsImageLoaded };
}
