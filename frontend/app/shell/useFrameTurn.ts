import { useCallback, useRef, useState } from "react";

interface FrameTurn {
  photoId: string | null;
  isTurned: boolean;
}

// Whether the canvas shows the chosen frame turned for the selected photo. A new photo gets a
// new canvas, which starts with the frame unturned.
export function useFrameTurn(photoId: string | null) {
  const [turn, setTurn] = useState<FrameTurn | null>(null);
  const currentPhoto = useRef(photoId);
  currentPhoto.current = photoId;

  const onFrameTurnChange = useCallback((isTurned: boolean) => {
    setTurn({ photoId: currentPhoto.current, isTurned });
  }, []);

  const isFrameTurned = turn?.photoId === photoId && turn.isTurned;
  return { isFrameTurned, onFrameTurnChange };
}
