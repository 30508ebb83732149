import { useEffect, useState } from "react";
import { onCatalogChanged } from "./catalogChanges";
import { fetchOptions, type CatalogSource } from "./catalogSources";

// A selector's list: loaded when the selector is created and again after every change a
// manager makes, the built-in rows first and then the stored rows the library adds. A failed
// load leaves the built-in rows alone.
export function useCatalogList<Row, Option extends { name: string }>(
  source: CatalogSource<Row, Option>,
) {
  const [options, setOptions] = useState<Option[]>([]);
  const [isLoading, setIsLoading] = useState(true);
  // Boxed, so that a rejection of any value (even an empty text) counts as held.
  const [error, setError] = useState<{ reason: unknown } | null>(null);

  useEffect(() => {
    let isCurrent = true;
    // Loads answer in their order; only the latest one's list is shown.
    let latest = 0;
    const load = () => {
      const ticket = ++latest;
      setError(null);
      fetchOptions(source)
        .then((list) => {
          if (isCurrent && ticket === latest) setOptions(list);
        })
        .catch((failure: unknown) => {
          console.error(source.failureLine, failure);
          if (!isCurrent || ticket !== latest) return;
          setError({ reason: failure });
          setOptions([...source.builtIns]);
        })
        .finally(() => {
          if (isCurrent && ticket === latest) setIsLoading(false);
        });
    };
    load();
    const stop = onCatalogChanged(load);
    return () => {
      isCurrent = false;
      stop();
    };
    // The source is a module constant.
  }, [source]);

  useEffect(() => {
    if (error) console.warn(source.heldErrorLine, error.reason);
  });

  return { options, isLoading };
}
