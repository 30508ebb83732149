import { useCallback, useRef, useState } from "react";
import type { LibraryPhoto } from "./libraryPhoto";
import { makePlaceholder } from "./placeholders";

export interface PlaceholderItem {
  key: string;
  name: string;
}

// The tiles of items still on their way in, each found again by its item's key.
export function usePlaceholders() {
  const [placeholders, setPlaceholders] = useState<LibraryPhoto[]>([]);
  const placeholderIds = useRef(new Map<string, string>());

  const addPlaceholders = useCallback((items: PlaceholderItem[]) => {
    const batch = items.map((item) => makePlaceholder(item.name));
    items.forEach((item, i) =>
      placeholderIds.current.set(item.key, batch[i].id),
    );
    setPlaceholders((list) => [...batch, ...list]);
    return batch.map((placeholder) => placeholder.id);
  }, []);

  const removePlaceholder = useCallback((id: string) => {
    for (const [key, value] of placeholderIds.current) {
      if (value === id) placeholderIds.current.delete(key);
    }
    setPlaceholders((list) => list.filter((item) => item.id !== id));
  }, []);

  const removePlaceholderByKey = useCallback(
    (key: string) => {
      const id = placeholderIds.current.get(key);
      if (id !== undefined) removePlaceholder(id);
    },
    [removePlaceholder],
  );

  return {
    placeholders,
    addPlaceholders,
    removePlaceholder,
    removePlaceholderByKey,
  };
}
