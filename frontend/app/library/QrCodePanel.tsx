import { X } from "lucide-react";

interface QrCodePanelProps {
  qrCodeDataUrl: string;
  onStop: () => void;
}

export function QrCodePanel({ qrCodeDataUrl, onStop }: QrCodePanelProps) {
  return (
    <div className="flex flex-col items-center gap-2 rounded-lg border border-apple-border p-3">
      <p className="text-center text-xs text-apple-text">
        Scan with your phone to upload photos:
      </p>
      {qrCodeDataUrl ? (
        <img
          src={qrCodeDataUrl}
          alt="QR Code"
          className="h-32 w-32 border-2 border-gray-300"
        />
      ) : (
        <div className="flex h-32 w-32 animate-pulse items-center justify-center border-2 border-gray-300 bg-gray-100 text-xs text-gray-500">
          Loading...
        </div>
      )}
      <button
        type="button"
        title="Stop mobile upload"
        aria-label="Stop mobile upload"
        onClick={onStop}
        className="flex h-8 w-8 items-center justify-center rounded-full bg-red-500 text-white hover:bg-red-600"
      >
        <X size={16} />
      </button>
    </div>
  );
}
