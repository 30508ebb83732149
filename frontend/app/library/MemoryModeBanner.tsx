interface MemoryModeBannerProps {
  // The back end's reason, naming the library's folder when the folder is the cause.
  reason: string | null;
  onRetry: () => void;
}

// Shown while the library cannot be used and photos live only in the page.
export function MemoryModeBanner({ reason, onRetry }: MemoryModeBannerProps) {
  return (
    <div
      role="alert"
      className="rounded-lg border border-red-200 bg-red-50 p-3 text-red-700"
    >
      <p className="text-sm font-medium">
        Database Error - Working in Memory Mode
      </p>
      <p className="mt-1 text-xs">Photos will not be saved permanently</p>
      {reason && <p className="mt-1 break-words text-xs">{reason}</p>}
      <button
        type="button"
        onClick={onRetry}
        className="mt-2 rounded bg-red-500 px-3 py-1 text-xs font-medium text-white hover:bg-red-600"
      >
        Retry Database
      </button>
    </div>
  );
}
