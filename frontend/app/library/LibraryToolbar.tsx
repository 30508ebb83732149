import { Folder, Server, Smartphone } from "lucide-react";
import { cx } from "../ui/classNames";

interface LibraryToolbarProps {
  isStartingServer: boolean;
  isServerRunning: boolean;
  onAddPhotos: () => void;
  onStartMobileUpload: () => void;
}

function phoneButtonLook(isStarting: boolean, isRunning: boolean) {
  if (isStarting) {
    return {
      title: "Starting server...",
      icon: (
        <div className="h-5 w-5 animate-spin rounded-full border-2 border-white border-t-transparent" />
      ),
    };
  }
  if (isRunning)
    return { title: "Server is running", icon: <Server size={20} /> };
  return { title: "Upload from phone", icon: <Smartphone size={26} /> };
}

export function LibraryToolbar({
  isStartingServer,
  isServerRunning,
  onAddPhotos,
  onStartMobileUpload,
}: LibraryToolbarProps) {
  const isBusy = isStartingServer || isServerRunning;
  const phone = phoneButtonLook(isStartingServer, isServerRunning);
  return (
    <div className="flex gap-2">
      <button
        type="button"
        onClick={onAddPhotos}
        className="flex h-10 flex-1 items-center justify-center gap-2 rounded-lg bg-apple-blue text-sm font-medium text-white hover:bg-blue-600"
      >
        <Folder size={16} />
        Add Photos
      </button>
      <button
        type="button"
        title={phone.title}
        aria-label={phone.title}
        disabled={isBusy}
        onClick={onStartMobileUpload}
        className={cx(
          "flex h-10 w-10 shrink-0 items-center justify-center rounded-lg text-white",
          isBusy
            ? "cursor-not-allowed bg-gray-400"
            : "bg-green-500 hover:bg-green-600",
        )}
      >
        {phone.icon}
      </button>
    </div>
  );
}
