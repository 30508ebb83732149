// The managers' changes to the stored rows, announced to whatever shows or holds a catalogue
// row: the selector grids load their lists again and the home page checks its selection.
type Listener = () => void;

const listeners = new Set<Listener>();

export function onCatalogChanged(listener: Listener): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

export function announceCatalogChange(): void {
  for (const listener of [...listeners]) listener();
}
