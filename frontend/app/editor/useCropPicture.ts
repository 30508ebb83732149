// The picture the crop dialog shows: what the preview image loader answers, and until then (or
// when it fails) the photo's best data URL.
import { useEffect, useRef, useState } from "react";
import type {
  FrameSizeOption,
  MatBoardOption,
} from "../catalog/catalogOptions";
import { loadPreviewImage, type PreviewResult } from "../imaging/previewLoader";
import type { LibraryPhoto } from "../library/libraryPhoto";
import { getBestImageSource } from "./imageSources";

function answeredSource(
  result: PreviewResult,
  photo: LibraryPhoto,
): string | null {
  if (result.success && result.imageUrl) return result.imageUrl;
  return getBestImageSource(photo);
}

// Lives for one opening of the dialog; answers that belong to inputs that have since changed
// are dropped.
export function useCropPicture(
  photo: LibraryPhoto,
  frame: FrameSizeOption | null,
  board: MatBoardOption | null,
  matWidth: number | null,
): string | null {
  const [answer, setAnswer] = useState<{ source: string | null } | null>(null);
  const photoRef = useRef(photo);
  photoRef.current = photo;
  const photoId = photo.id;

  useEffect(() => {
    let isCurrent = true;
    const settle = (result: PreviewResult) => {
      if (isCurrent)
        setAnswer({ source: answeredSource(result, photoRef.current) });
    };
    loadPreviewImage({
      photo: photoRef.current,
      selectedFrameSize: frame,
      selectedMatBoard: board,
      selectedMatWidth: matWidth || null,
    }).then(settle, (error: unknown) =>
      settle({ success: false, error: String(error) }),
    );
    return () => {
      isCurrent = false;
    };
  }, [photoId, frame, board, matWidth]);

  return answer ? answer.source : getBestImageSource(photo);
}
