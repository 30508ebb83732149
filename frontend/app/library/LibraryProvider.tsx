import { createContext, useContext, type ReactNode } from "react";
import { DropOverlay } from "./DropOverlay";
import { useLibraryService, type LibraryService } from "./useLibraryService";

const LibraryContext = createContext<LibraryService | null>(null);

// Holds the page's photo library for everything below it (the home page puts it above the side
// panels).
export function LibraryProvider({ children }: { children: ReactNode }) {
  const service = useLibraryService();
  return (
    <LibraryContext.Provider value={service}>
      {children}
    </LibraryContext.Provider>
  );
}

export function useLibrary(): LibraryService {
  const service = useContext(LibraryContext);
  if (!service)
    throw new Error("useLibrary must be used within a LibraryProvider");
  return service;
}

// The drop overlay over whichever side panel is shown while files are dragged over the window.
export function LibraryDropOverlay() {
  return useLibrary().isDragging ? <DropOverlay /> : null;
}
