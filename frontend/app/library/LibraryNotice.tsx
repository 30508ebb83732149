interface LibraryNoticeProps {
  text: string;
  onDismiss: () => void;
}

// What the library's start-up found that the user should know, until the user has read it.
export function LibraryNotice({ text, onDismiss }: LibraryNoticeProps) {
  return (
    <div
      role="status"
      className="rounded-lg border border-amber-200 bg-amber-50 p-3 text-amber-800"
    >
      <p className="break-words text-xs">{text}</p>
      <button
        type="button"
        onClick={onDismiss}
        className="mt-2 rounded bg-amber-500 px-3 py-1 text-xs font-medium text-white hover:bg-amber-600"
      >
        OK
      </button>
    </div>
  );
}
