import { useEffect, useState } from "react";
import { invoke } from "../shell/bridge";
import { mergeWithBuiltIns } from "./catalogRecords";

export interface CatalogSource<Row, Option extends { name: string }> {
  command: string;
  toOption: (row: Row) => Option;
  builtIns: readonly Option[];
  failureLine: string;
  heldErrorLine: string;
}

async function fetchOptions<Row, Option extends { name: string }>(
  source: CatalogSource<Row, Option>,
): Promise<Option[]> {
  const reply = await invoke<unknown>(source.command);
  if (!Array.isArray(reply)) {
    throw new Error(`Unexpected reply of ${source.command}`);
  }
  return mergeWithBuiltIns(source.builtIns, reply.map(source.toOption));
}

// A selector's list: loaded once when the selector is created, the built-in rows first and
// then the stored rows the library adds. A failed load leaves the built-in rows alone.
export function useCatalogList<Row, Option extends { name: string }>(
  source: CatalogSource<Row, Option>,
) {
  const [options, setOptions] = useState<Option[]>([]);
  const [isLoading, setIsLoading] = useState(true);
  // Boxed, so that a rejection of any value (even an empty text) counts as held.
  const [error, setError] = useState<{ reason: unknown } | null>(null);

  useEffect(() => {
    setIsLoading(true);
    setError(null);
    fetchOptions(source)
      .then(setOptions)
      .catch((failure: unknown) => {
        setError({ reason: failure });
        console.error(source.failureLine, failure);
        setOptions([...source.builtIns]);
      })
      .finally(() => setIsLoading(false));
    // Loaded once per selector: the source is a module constant.
  }, [source]);

  useEffect(() => {
    if (error) console.warn(source.heldErrorLine, error.reason);
  });

  return { options, isLoading };
}
