let installed = false;

const cancel = (event: Event) => {
  event.preventDefault();
  return false;
};

// No context menu and no mouse text selection anywhere in the page, for the page's lifetime.
export function blockContextMenuAndSelection(): void {
  if (installed) return;
  installed = true;
  document.addEventListener("contextmenu", cancel, true);
  document.addEventListener("selectstart", cancel, true);
}
