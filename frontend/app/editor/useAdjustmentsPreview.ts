// The adjustments dialog's preview: prepares the working copy when the dialog opens (and when
// what it was opened for changes), and shows it with the current values.
import { useCallback, useEffect, useRef, useState } from "react";
import type {
  FrameSizeOption,
  MatBoardOption,
} from "../catalog/catalogOptions";
import { loadImageElement } from "../imaging/canvasImages";
import { loadPreviewImage, type PreviewResult } from "../imaging/previewLoader";
import type { LibraryPhoto, PhotoAdjustments } from "../library/libraryPhoto";
import { thumbnailCache } from "../library/thumbnailCache";
import type { PrintSettings } from "../print/printSettings";
import {
  adjustedPreview,
  releaseWorkingCopy,
  unadjustedPreview,
  workingCopyOf,
  type WorkingCopy,
} from "./adjustmentsPreview";

export interface PreviewInputs {
  isOpen: boolean;
  photo: LibraryPhoto | null | undefined;
  printSettings: PrintSettings;
  selectedFrameSize: FrameSizeOption | null;
  selectedMatBoard: MatBoardOption | null;
  selectedMatWidth: number | null;
  // The picture the canvas applies the adjustments to when it is not the photo's own (Auto
  // Enhance's), as an image URL; null or absent for the photo's own picture.
  adjustmentBaseUrl?: () => string | null;
}

interface Prepared {
  copy: WorkingCopy | null;
  preview: string;
}

// The canvas's base when it has one of its own, else the loader's choice: the photo's picture,
// else its stored thumbnail (read through the cache; should that fail, the loader's answer
// itself).
async function chosenSource(
  photo: LibraryPhoto,
  answer: PreviewResult,
  base: string | null,
): Promise<string> {
  if (base) return base;
  if (photo.dataUrl) return photo.dataUrl;
  const cached = photo.thumbnail_path
    ? await thumbnailCache
        .getThumbnailFromFile(photo.thumbnail_path)
        .catch(() => null)
    : null;
  return cached || answer.imageUrl || "";
}

async function prepare(
  photo: LibraryPhoto,
  inputs: PreviewInputs,
): Promise<Prepared> {
  const fallback: Prepared = { copy: null, preview: photo.dataUrl };
  const answer = await loadPreviewImage({
    photo,
    selectedFrameSize: inputs.selectedFrameSize,
    selectedMatBoard: inputs.selectedMatBoard,
    selectedMatWidth: inputs.selectedMatWidth,
  }).catch((error: unknown): PreviewResult => ({
    success: false,
    error: String(error),
  }));
  if (!answer.success) {
    console.error("AdjustmentsModal: Image loading failed:", answer.error);
    return fallback;
  }
  try {
    const base = inputs.adjustmentBaseUrl?.() ?? null;
    const image = await loadImageElement(
      await chosenSource(photo, answer, base),
    );
    return workingCopyOf(image, base ?? photo.dataUrl);
  } catch (event) {
    console.error("Failed to load image to Image Library:", event);
    return fallback;
  }
}

export function useAdjustmentsPreview(
  inputs: PreviewInputs,
  values: PhotoAdjustments,
) {
  const {
    isOpen,
    photo,
    printSettings,
    selectedFrameSize,
    selectedMatBoard,
    selectedMatWidth,
  } = inputs;
  const [previewUrl, setPreviewUrl] = useState("");
  const [isLoading, setIsLoading] = useState(false);
  const copyRef = useRef<WorkingCopy | null>(null);
  const inputsRef = useRef(inputs);
  inputsRef.current = inputs;
  // Only the latest preparation may deliver; an earlier one releases what it made.
  const generation = useRef(0);

  const dropCopy = useCallback(() => {
    releaseWorkingCopy(copyRef.current);
    copyRef.current = null;
  }, []);

  useEffect(() => {
    if (!isOpen || !photo) return;
    const run = ++generation.current;
    dropCopy();
    setIsLoading(true);
    setPreviewUrl(photo.dataUrl);
    void prepare(photo, inputsRef.current).then(({ copy, preview }) => {
      if (generation.current !== run) return releaseWorkingCopy(copy);
      copyRef.current = copy;
      setPreviewUrl(preview);
      setIsLoading(false);
    });
  }, [
    isOpen,
    photo,
    printSettings,
    selectedFrameSize,
    selectedMatBoard,
    selectedMatWidth,
    dropCopy,
  ]);

  useEffect(
    () => () => {
      generation.current++;
      dropCopy();
    },
    [dropCopy],
  );

  useEffect(() => {
    if (!isOpen || !photo || isLoading) return;
    setPreviewUrl(
      adjustedPreview(copyRef.current?.working ?? null, values, photo.dataUrl),
    );
  }, [isOpen, photo, isLoading, values]);

  const showUnadjusted = useCallback(() => {
    setPreviewUrl(
      unadjustedPreview(
        copyRef.current?.working ?? null,
        inputsRef.current.photo?.dataUrl ?? "",
      ),
    );
  }, []);

  return { previewUrl, isLoading, showUnadjusted };
}
