import { useEffect, useState } from "react";
import { ErrorBoundary } from "./ErrorBoundary";
import { HomePage } from "./HomePage";
import { ToastProvider } from "../ui/ToastProvider";
import { blockContextMenuAndSelection } from "./pageGuards";
import { startDatabase } from "./databaseStartup";
import {
  errorText,
  HOME_PAGE_MARK,
  loadImageLibrary,
  signalStartup,
} from "./startup";

export function App() {
  const [isReady, setIsReady] = useState(false);
  const [imageLibraryLoaded, setImageLibraryLoaded] = useState(false);
  const [imageLibraryError, setImageLibraryError] = useState<string | null>(
    null,
  );
  const [databaseReady, setDatabaseReady] = useState(false);
  const [databaseError, setDatabaseError] = useState<string | null>(null);

  useEffect(() => {
    blockContextMenuAndSelection();
    startDatabase().then(
      () => setDatabaseReady(true),
      (error: unknown) => setDatabaseError(errorText(error)),
    );
    loadImageLibrary().then(
      () => setImageLibraryLoaded(true),
      (error: unknown) => {
        console.error("Failed to initialize Image Library:", error);
        setImageLibraryError(errorText(error));
      },
    );
  }, []);

  // The home page is drawn once the library's start-up has settled; the image runtime goes on
  // loading behind it and is awaited only by the image work itself. The readiness report still
  // waits for both jobs.
  useEffect(() => {
    const imageSettled = imageLibraryLoaded || imageLibraryError !== null;
    const databaseSettled = databaseReady || databaseError !== null;
    if (!databaseSettled) return;
    setIsReady(true);
    if (imageSettled) signalStartup(databaseError !== null);
  }, [imageLibraryLoaded, imageLibraryError, databaseReady, databaseError]);

  useEffect(() => {
    if (isReady) performance.mark(HOME_PAGE_MARK);
  }, [isReady]);

  if (!isReady) return null;
  return (
    <ErrorBoundary>
      <ToastProvider>
        <HomePage />
      </ToastProvider>
    </ErrorBoundary>
  );
}
