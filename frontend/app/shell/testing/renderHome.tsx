import { render } from "@testing-library/react";
import { ToastProvider } from "../../ui/ToastProvider";
import { HomePage } from "../HomePage";

// Kept apart from the stand-ins: a mocked module's factory must not load the page itself.
export function renderHome() {
  return render(
    <ToastProvider>
      <HomePage />
    </ToastProvider>,
  );
}
