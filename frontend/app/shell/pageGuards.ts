let installed = false;

const cancel = (event: Event) => {
  event.preventDefault();
  return false;
};

// Text the user types in keeps its selection: fields, text areas and editable content.
function isEditable(target: EventTarget | null): boolean {
  const element =
    target instanceof Element
      ? target
      : target instanceof Node
        ? target.parentElement
        : null;
  if (!element) return false;
  if (element.closest("input, textarea")) return true;
  const host = element.closest("[contenteditable]");
  return host !== null && host.getAttribute("contenteditable") !== "false";
}

const cancelSelection = (event: Event) => {
  if (!isEditable(event.target)) cancel(event);
};

// No context menu anywhere in the page, and no mouse selection of the page's own text, for the
// page's lifetime.
export function blockContextMenuAndSelection(): void {
  if (installed) return;
  installed = true;
  document.addEventListener("contextmenu", cancel, true);
  document.addEventListener("selectstart", cancelSelection, true);
}
