import { X } from "lucide-react";
import { ABOUT_URL } from "./config";
import { openMakerSite } from "./openMakerSite";

interface AboutDialogProps {
  isOpen: boolean;
  onClose: () => void;
}

const FEATURES = [
  "Professional photo printing",
  "Advanced image processing",
  "Multiple paper sizes support",
  "Real-time preview",
  "Color management",
  "Batch printing",
];

function hostOf(url: string): string {
  try {
    return new URL(url).host;
  } catch {
    return url;
  }
}

// Only the close button closes it: Escape and a click beside the card do nothing.
export function AboutDialog({ isOpen, onClose }: AboutDialogProps) {
  if (!isOpen) return null;
  return (
    <div className="fixed inset-0 z-50 flex items-center justify-center bg-black/50">
      <div
        role="dialog"
        aria-modal="true"
        aria-label="About"
        className="relative w-full max-w-md rounded-lg bg-white p-6 dark:bg-gray-800"
      >
        <button
          type="button"
          aria-label="Close"
          onClick={() => onClose()}
          className="absolute right-4 top-4 text-gray-400 hover:text-gray-600 dark:hover:text-gray-200"
        >
          <X size={20} />
        </button>
        <div className="text-center">
          <div className="mx-auto mb-4 h-20 w-20">
            <img
              src="/logo.png"
              alt="Logo"
              className="h-full w-full object-contain"
            />
          </div>
          <h2 className="text-2xl font-bold text-gray-900 dark:text-white">
            Velmora
          </h2>
          <p className="mb-6 text-gray-600 dark:text-gray-300">Version 1.2.0</p>
        </div>
        <div className="text-left">
          <h3 className="mb-2 font-semibold text-gray-900 dark:text-white">
            Features:
          </h3>
          <ul className="list-inside list-disc space-y-1 text-sm text-gray-600 dark:text-gray-300">
            {FEATURES.map((feature) => (
              <li key={feature}>{feature}</li>
            ))}
          </ul>
        </div>
        <div className="mt-6 border-t border-gray-200 pt-4 text-center dark:border-gray-700">
          <button
            type="button"
            onClick={() => void openMakerSite(ABOUT_URL)}
            className="text-sm text-blue-600 underline hover:no-underline dark:text-blue-400"
          >
            {hostOf(ABOUT_URL)}
          </button>
        </div>
      </div>
    </div>
  );
}
