import { Trash2 } from "lucide-react";
import { cx } from "../ui/classNames";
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
  onSelect: (photo: LibraryPhoto) => void;
  onRemove: (photo: LibraryPhoto) => void;
}

function PhotoTile({ photo, isSelected, onSelect, onRemove }: PhotoTileProps) {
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
      <PhotoThumbnail
        photo={photo}
        className="h-full w-full object-cover"
        isPlaceholder={photo.isPlaceholder}
      />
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
  return (
    <div role="list" className="grid grid-cols-2 gap-2">
      {photos.map((photo) => (
        <PhotoTile
          key={photo.id}
          photo={photo}
          isSelected={photo.id === selectedId}
          onSelect={onSelect}
          onRemove={onRemove}
        />
      ))}
    </div>
  );
}
