import { cx } from "../ui/classNames";

// The frame and mat grids share one tile look: blue when chosen, grey border otherwise.
export function tileClasses(isSelected: boolean): string {
  return cx(
    "rounded-lg border p-2",
    isSelected
      ? "border-apple-blue bg-blue-50"
      : "border-apple-button bg-white hover:bg-apple-gray",
  );
}

export const TILE_LABEL = "mt-1 text-center text-xs font-medium";

export function CatalogLoading({ text }: { text: string }) {
  return <p className="py-4 text-center text-sm text-gray-500">{text}</p>;
}
