import { Upload } from "lucide-react";

export function DropOverlay() {
  return (
    <div className="pointer-events-none absolute inset-x-3 bottom-3 top-16 z-50 flex flex-col items-center justify-center rounded-lg border-2 border-dashed border-apple-blue bg-blue-50/80 text-apple-blue backdrop-blur-sm">
      <Upload size={64} />
      <p className="mt-2 text-sm font-medium">Drop photos here</p>
      <p className="text-xs">Release to add photos</p>
    </div>
  );
}
