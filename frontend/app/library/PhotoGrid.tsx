import { Trash2 } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { cx } from "../ui/classNames";
import { GRID_COLUMNS, useRowWindow } from "./gridWindow";
import type { LibraryPhoto } from "./libraryPhoto";
import { PhotoThumbnail } from "./PhotoThumbnail";

interface PhotoGridProps {
  photos: LibraryPhoto[];
  selectedId: string | undefined;
  onSelect: (photo: LibraryPhoto) => void;
  onRemove: (photo: LibraryPhoto) => void;
}

interface PhotoTileProps {
  photo: LibraryPhoto;
  isSelected: boolean;
  isScrolling: boolean;
  // The tile's place among the drawn tiles.
  order: number;
  onSelect: (photo: LibraryPhoto) => void;
  onRemove: (photo: LibraryPhoto) => void;
}

// Tiles start their thumbnails a few per frame, top first, so that a screenful of fresh
// thumbnails is read, decoded and painted over several frames rather than in one.
const THUMBNAILS_PER_FRAME = 4;
const FRAME_MS = 16;

// A tile reads and decodes its thumbnail once it has stayed drawn, in its turn: not while the
// panel scrolls, so that tiles only passed by cost no work, and not in a first drawing that the
// measured window replaces at once. Once shown, a thumbnail stays.
function useShowsThumbnail(isScrolling: boolean, order: number): boolean {
  const [shows, setShows] = useState(false);
  useEffect(() => {
    if (isScrolling || shows) return;
    const turn = Math.floor(order / THUMBNAILS_PER_FRAME) * FRAME_MS;
    if (turn === 0) {
      setShows(true);
      return;
    }
    const timer = setTimeout(() => setShows(true), turn);
    return () => clearTimeout(timer);
  }, [isScrolling, shows, order]);
  return shows;
}

function PhotoTile({
  photo,
  isSelected,
  isScrolling,
  order,
  onSelect,
  onRemove,
}: PhotoTileProps) {
  const showsThumbnail = useShowsThumbnail(isScrolling, order);
  return (
    <div
      role="listitem"
      aria-label={photo.name}
      aria-current={isSelected || undefined}
      onClick={() => onSelect(photo)}
      className={cx(
        "photo-card relative aspect-square cursor-pointer overflow-hidden rounded-lg border-2 transition-transform hover:scale-105 active:scale-95",
        isSelected ? "border-apple-blue shadow-lg" : "border-apple-border",
      )}
    >
      {showsThumbnail || photo.isPlaceholder ? (
        <PhotoThumbnail
          photo={photo}
          className="h-full w-full object-cover"
          isPlaceholder={photo.isPlaceholder}
        />
      ) : (
        <div
          data-testid="thumbnail-deferred"
          className="h-full w-full bg-gray-200"
        />
      )}
      {!photo.isPlaceholder && (
        <button
          type="button"
          title="Remove photo"
          aria-label="Remove photo"
          onClick={(event) => {
            event.stopPropagation();
            onRemove(photo);
          }}
          className="delete-button absolute right-1 top-1 flex h-6 w-6 items-center justify-center rounded-full bg-red-500 text-white opacity-0 transition-opacity"
        >
          <Trash2 size={12} />
        </button>
      )}
    </div>
  );
}

export function PhotoGrid({
  photos,
  selectedId,
  onSelect,
  onRemove,
}: PhotoGridProps) {
  const grid = useRef<HTMLDivElement>(null);
  const rowCount = Math.ceil(photos.length / GRID_COLUMNS);
  const shown = useRowWindow(grid, rowCount);
  // The window is measured after a change of the list; until then it keeps within the list.
  const last = Math.min(shown.end, rowCount);
  const first = Math.min(shown.first, last);
  const { rowStride, isScrolling } = shown;
  return (
    <div
      ref={grid}
      role="list"
      className="grid grid-cols-2 gap-2"
      style={{
        paddingTop: first * rowStride,
        paddingBottom: (rowCount - last) * rowStride,
      }}
    >
      {photos
        .slice(first * GRID_COLUMNS, last * GRID_COLUMNS)
        .map((photo, order) => (
          <PhotoTile
            key={photo.id}
            photo={photo}
            isSelected={photo.id === selectedId}
            isScrolling={isScrolling}
            order={order}
            onSelect={onSelect}
            onRemove={onRemove}
          />
        ))}
    </div>
  );
}
