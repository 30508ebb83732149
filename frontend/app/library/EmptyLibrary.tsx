import { Image } from "lucide-react";

export function EmptyLibrary({ isMemoryMode }: { isMemoryMode: boolean }) {
  return (
    <div className="flex flex-col items-center py-8 text-center text-apple-secondary">
      <Image size={48} className="opacity-50" />
      <p className="mt-2 text-sm font-medium">
        {isMemoryMode ? "No photos in memory" : "No photos added yet"}
      </p>
      <p className="mt-1 text-xs">
        {isMemoryMode
          ? "Database unavailable - photos will not be saved"
          : 'Click "Add Photos" or drag & drop photos here'}
      </p>
    </div>
  );
}
