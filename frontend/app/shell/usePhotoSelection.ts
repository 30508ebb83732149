import {
  useCallback,
  useEffect,
  useRef,
  useState,
  type Dispatch,
  type SetStateAction,
} from "react";
import type {
  CropRect,
  LibraryPhoto,
  PhotoAdjustments,
} from "../library/libraryPhoto";
import { thumbnailCache } from "../library/thumbnailCache";
import type { PrintSettings } from "../print/printSettings";
import { useToast } from "../ui/toastContext";
import {
  ensurePhotoDataUrl,
  isCropDataUrl,
  settingsWithAdjustments,
  withAdjustments,
  withAutoEnhance,
  withCrop,
  withoutEdits,
} from "./photoEdits";

const ZERO_ADJUSTMENTS: PhotoAdjustments = {
  brightness: 0,
  contrast: 0,
  saturation: 0,
};

// The home page's copy of the chosen photo with its edits. Each choice waits for its
// thumbnail; a generation counter lets only the latest choice land.
export function usePhotoSelection(
  setPrintSettings: Dispatch<SetStateAction<PrintSettings>>,
  requestCanvasReset: () => void,
) {
  const { showError } = useToast();
  const [selectedPhoto, setSelectedPhoto] = useState<LibraryPhoto | null>(null);
  const selectedRef = useRef<LibraryPhoto | null>(null);
  selectedRef.current = selectedPhoto;
  const generation = useRef(0);

  const selectWhenCurrent = useCallback((pending: Promise<LibraryPhoto>) => {
    const mine = ++generation.current;
    void pending.then((photo) => {
      if (mine === generation.current) setSelectedPhoto(photo);
    });
  }, []);

  const onSelectPhoto = useCallback(
    (photo: LibraryPhoto) => {
      if (photo.id === selectedRef.current?.id) {
        generation.current++;
        return;
      }
      selectWhenCurrent(ensurePhotoDataUrl(photo));
    },
    [selectWhenCurrent],
  );

  const onPhotoDeleted = useCallback((id: string) => {
    if (selectedRef.current?.id !== id) return;
    generation.current++;
    setSelectedPhoto(null);
  }, []);

  const onImageAdjustmentsChange = useCallback(
    (adjustments: PhotoAdjustments) => {
      setPrintSettings((current) =>
        settingsWithAdjustments(current, adjustments),
      );
      setSelectedPhoto((photo) =>
        photo ? withAdjustments(photo, adjustments) : photo,
      );
    },
    [setPrintSettings],
  );

  const onAutoEnhanceChange = useCallback((autoEnhance: boolean) => {
    setSelectedPhoto((photo) =>
      photo ? withAutoEnhance(photo, autoEnhance) : photo,
    );
  }, []);

  const onImageCrop = useCallback(
    (dataUrl: string, cropRect: CropRect) => {
      if (!selectedRef.current) return;
      if (!isCropDataUrl(dataUrl)) {
        showError("Crop Failed", "Invalid cropped image data");
        return;
      }
      setSelectedPhoto((photo) =>
        photo ? withCrop(photo, dataUrl, cropRect) : photo,
      );
    },
    [showError],
  );

  const onImageReset = useCallback(() => {
    const photo = selectedRef.current;
    if (!photo) return;
    if (photo.thumbnail_path)
      thumbnailCache.clearFileCache(photo.thumbnail_path);
    selectWhenCurrent(ensurePhotoDataUrl(withoutEdits(photo)));
    setPrintSettings((current) =>
      settingsWithAdjustments(current, ZERO_ADJUSTMENTS),
    );
    requestCanvasReset();
  }, [selectWhenCurrent, setPrintSettings, requestCanvasReset]);

  useAdjustmentMirror(selectedPhoto, setPrintSettings);

  return {
    selectedPhoto,
    onSelectPhoto,
    onPhotoDeleted,
    onImageAdjustmentsChange,
    onAutoEnhanceChange,
    onImageCrop,
    onImageReset,
  };
}

// Whatever changes the selected photo's adjustments, the record shows them.
function useAdjustmentMirror(
  photo: LibraryPhoto | null,
  setPrintSettings: Dispatch<SetStateAction<PrintSettings>>,
) {
  const adjustments = photo?.operationState?.adjustments;
  const { brightness, contrast, saturation } = adjustments ?? ZERO_ADJUSTMENTS;
  const hasAdjustments = adjustments !== undefined;
  useEffect(() => {
    if (!hasAdjustments) return;
    setPrintSettings((current) =>
      settingsWithAdjustments(current, { brightness, contrast, saturation }),
    );
  }, [
    photo?.id,
    hasAdjustments,
    brightness,
    contrast,
    saturation,
    setPrintSettings,
  ]);
}
