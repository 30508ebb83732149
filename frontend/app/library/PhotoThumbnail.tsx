import { Image } from "lucide-react";
import { memo, useEffect, useRef, useState } from "react";
import type { LibraryPhoto } from "./libraryPhoto";
import { thumbnailCache } from "./thumbnailCache";

interface PhotoThumbnailProps {
  photo: LibraryPhoto;
  className?: string;
  alt?: string;
  isPlaceholder?: boolean;
}

function PendingTile() {
  return (
    <div className="flex h-full w-full flex-col items-center justify-center gap-2 bg-gray-100">
      <div className="h-6 w-6 animate-spin rounded-full border-2 border-gray-300 border-t-transparent" />
      <span className="text-xs text-gray-500">Loading...</span>
    </div>
  );
}

function LoadingTile() {
  return (
    <div
      data-testid="thumbnail-loading"
      className="flex h-full w-full animate-pulse items-center justify-center bg-gray-200"
    >
      <Image size={24} className="text-gray-400" />
    </div>
  );
}

function MissingTile() {
  return (
    <div className="flex h-full w-full flex-col items-center justify-center bg-gray-100">
      <Image size={24} className="text-gray-400" />
      <span className="mt-1 text-xs text-gray-500">No thumbnail</span>
    </div>
  );
}

// Loads the photo's thumbnail through the cache whenever the photo or its thumbnail changes.
function useThumbnail(id: string, path: string | undefined, enabled: boolean) {
  const [image, setImage] = useState<{ path: string; url: string } | null>(
    null,
  );
  const [isLoading, setIsLoading] = useState(enabled);
  const requested = useRef<string | null>(null);
  const isMounted = useRef(true);

  useEffect(() => {
    isMounted.current = true;
    return () => {
      isMounted.current = false;
    };
  }, []);

  useEffect(() => {
    if (!enabled) return;
    if (path && (image?.path === path || requested.current === path)) return;
    setImage(null);
    setIsLoading(true);
    requested.current = path ?? null;
    if (!path) {
      setIsLoading(false);
      return;
    }
    void thumbnailCache.getThumbnailFromFile(path).then((url) => {
      if (!isMounted.current || requested.current !== path) return;
      requested.current = null;
      setImage(url ? { path, url } : null);
      setIsLoading(false);
    });
    // The shown image is only checked here: its arrival must not start another read.
  }, [id, path, enabled]);

  return { url: image?.url ?? null, isLoading };
}

function Thumbnail({
  photo,
  className,
  alt,
  isPlaceholder,
}: PhotoThumbnailProps) {
  const { url, isLoading } = useThumbnail(
    photo.id,
    photo.thumbnail_path,
    !isPlaceholder,
  );
  const [failedUrl, setFailedUrl] = useState<string | null>(null);

  if (isPlaceholder) return <PendingTile />;
  if (isLoading) return <LoadingTile />;
  if (!url || failedUrl === url) return <MissingTile />;
  return (
    <img
      src={url}
      alt={alt ?? photo.name}
      className={className}
      loading="lazy"
      decoding="async"
      onError={() => setFailedUrl(url)}
    />
  );
}

// Drawn again only when what the tile shows can change, not for every edit of the record.
export const PhotoThumbnail = memo(
  Thumbnail,
  (before, after) =>
    before.photo.id === after.photo.id &&
    before.photo.thumbnail_path === after.photo.thumbnail_path &&
    before.className === after.className &&
    before.alt === after.alt &&
    before.isPlaceholder === after.isPlaceholder,
);
