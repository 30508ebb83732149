import { freshOperationState, type LibraryPhoto } from "./libraryPhoto";

export function makePendingId(): string {
  const random = Math.random().toString(36).slice(2, 8).padEnd(6, "0");
  return `pending_${Date.now()}_${random}`;
}

// The tile shown while an item is being imported or received.
export function makePlaceholder(name: string): LibraryPhoto {
  return {
    id: makePendingId(),
    name,
    dataUrl: "",
    originalDataUrl: "",
    thumbnailDataUrl: "",
    operationState: freshOperationState(),
    isPlaceholder: true,
  };
}
