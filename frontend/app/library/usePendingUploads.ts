import { useCallback, useState } from "react";

// The phone uploads seen starting and not yet ended, by key: the page listens for their end
// while any is pending, also once the server is stopped.
export function usePendingUploads() {
  const [keys, setKeys] = useState<ReadonlySet<string>>(() => new Set());
  const add = useCallback(
    (key: string) => setKeys((current) => new Set(current).add(key)),
    [],
  );
  const remove = useCallback(
    (key: string) =>
      setKeys((current) => {
        if (!current.has(key)) return current;
        const next = new Set(current);
        next.delete(key);
        return next;
      }),
    [],
  );
  return { count: keys.size, add, remove };
}
