import { useCallback, useState } from "react";
import type { FrameSizeOption } from "../catalog/catalogOptions";
import type { PrintViewport } from "../editor/printViewport";
import { base64Of } from "../imaging/dataUrls";
import type { LibraryPhoto } from "../library/libraryPhoto";
import { replayOperationsForPrintProfessional } from "../print/printComposition";
import type { PrintedPage } from "../print/printedPage";
import type { PrintSettings } from "../print/printSettings";
import { printSourceOf } from "../print/printSource";
import { useToast } from "../ui/toastContext";
import { invoke } from "./bridge";

interface PrintJob {
  photo: LibraryPhoto;
  settings: PrintSettings;
  frame: FrameSizeOption | null;
  viewport: PrintViewport | null;
  // Why the chosen layout cannot be printed; such a job is refused before anything is read.
  refusal: string | null;
}

// A worker's page is named by the text it posted; the page thread's goes with the call.
const printPage = (page: PrintedPage, settings: PrintSettings) =>
  typeof page === "string"
    ? invoke("print_photo_cross_platform", {
        imageBase64: base64Of(page),
        settings,
      })
    : invoke(
        "print_photo_cross_platform",
        { settings },
        { imageBase64: page.posted },
      );

// Composes the page from the stored original with the user's edits and hands it to the printer.
// What the back end can tell at once (the printer, its paper, the profile) is asked first, so a
// print that cannot work is refused before seconds of reading and composing.
async function sendToPrinter(job: PrintJob) {
  const { photo, settings, frame, viewport } = job;
  if (job.refusal) throw new Error(job.refusal);
  await invoke("check_print_cross_platform", { settings });
  const frameMm = frame
    ? { width_mm: frame.width_mm, height_mm: frame.height_mm }
    : null;
  const read = () => printSourceOf(photo, settings, frameMm, viewport);
  const page = await replayOperationsForPrintProfessional(
    { photo: await read(), again: read },
    photo.operationState,
    settings,
    frameMm,
    viewport ?? undefined,
  );
  await printPage(page, settings);
}

export function usePrintHandler(job: PrintJob | null) {
  const { showWarning, showSuccess, showError } = useToast();
  const [isPrinting, setIsPrinting] = useState(false);

  const onPrintClick = useCallback(async () => {
    if (!job || !job.settings.printer_name) {
      showWarning("Print Error", "Please select a photo and printer");
      return;
    }
    setIsPrinting(true);
    try {
      await sendToPrinter(job);
    } catch (error) {
      showError("Print Failed", `Print failed: ${String(error)}`);
      setIsPrinting(false);
      return;
    }
    try {
      await invoke("record_print_operation", {
        request: { photo_id: job.photo.id },
      });
    } catch (error) {
      console.warn("Failed to record print operation:", error);
    }
    showSuccess("Print Success", "Print job sent successfully!");
    setIsPrinting(false);
  }, [job, showWarning, showSuccess, showError]);

  return { isPrinting, onPrintClick };
}
