// The one image that is printed: the photo's original file with the user's edits replayed,
// enhanced for print, filling its frame opening at the printer's resolution, in the middle of a
// white page of the paper's size, with trimming marks when a mat lies between photo and frame.
// A page that cannot be made is an error: nothing else is ever sent in its place.
import type { PrintViewport } from "../editor/printViewport";
import { cvError, type CV, type Mat } from "../imaging/cv";
import {
  ensureImageLibraryLoaded,
  getImageLibrary,
  isImageLibraryAvailable,
} from "../imaging/imageLibrary";
import { endImageWorker } from "../imaging/imageWorkerBridge";
import { matFromPhotoSource } from "../imaging/photoDecoding";
import { inWorkerElseOnPage, requestWithPixels } from "../imaging/printWorker";
import { PRINT_PAGE } from "../imaging/workerMessages";
import type { OperationState } from "../library/libraryPhoto";
import { replayLog } from "./composeLogger";
import type { FrameMillimetres } from "./cropMarks";
import { replayCrops } from "./editReplay";
import { carryOutPageOrder, pageOrderOf, type PageOrder } from "./pageOrder";
import {
  drawPage,
  encodePage,
  newCanvas,
  pageContext,
  releaseCanvas,
  type PageLayout,
} from "./printPage";
import type { PrintSettings } from "./printSettings";
import { safeDeleteMat } from "./safeDeleteMat";

export { printEnhancementOptions } from "./pageOrder";

// Lets the page paint and answer between the long synchronous image steps.
const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

async function composePage(
  cv: CV,
  photo: Mat,
  layout: PageLayout,
): Promise<string> {
  const canvas = newCanvas(layout.page.width, layout.page.height);
  try {
    const context = pageContext(canvas);
    if (!context) throw new Error("Failed to get canvas context");
    drawPage(cv, context, photo, layout);
    return encodePage(canvas, layout.page);
  } finally {
    releaseCanvas(canvas);
  }
}

async function pageInWorker(photo: Mat, order: PageOrder): Promise<string> {
  const reply = await requestWithPixels(PRINT_PAGE, photo, { order });
  if (typeof reply !== "string" || !reply.startsWith("data:image/jpeg"))
    throw new Error("Web Worker sent no page");
  return reply;
}

// The finishing steps, the fit and the page drawing run over many pixels; in the worker they
// leave the page free to answer meanwhile. The page thread makes the same page when the worker
// fails.
function finishedPage(cv: CV, photo: Mat, order: PageOrder): Promise<string> {
  return inWorkerElseOnPage(
    "Web Worker page composition failed, composing on the page thread:",
    () => pageInWorker(photo, order),
    async () => {
      await nextTask();
      return carryOutPageOrder(cv, photo, order, (fitted, layout) =>
        composePage(cv, fitted, layout),
      );
    },
  );
}

// The page as a JPEG data URL. Rejects with the reason when the page cannot be made: the image
// runtime does not load or is not usable, the original does not decode, an image step fails.
export async function replayOperationsForPrintProfessional(
  source: string,
  operationState: OperationState | null | undefined,
  settings: PrintSettings,
  frameSize: FrameMillimetres | null | undefined,
  viewport?: PrintViewport | null,
): Promise<string> {
  await ensureImageLibraryLoaded();
  if (!isImageLibraryAvailable()) throw new Error("Image Library is not ready");
  const cv = getImageLibrary();
  let image: Mat | null = null;
  try {
    image = await matFromPhotoSource(source);
    image = await replayCrops(image, operationState);
    await nextTask();
    const order = pageOrderOf(settings, frameSize, viewport, operationState);
    return await finishedPage(cv, image, order);
  } catch (thrown) {
    const error = cvError(cv, thrown);
    replayLog.error("replayOperationsForPrintProfessional failed:", error);
    throw error;
  } finally {
    safeDeleteMat(image);
    // The worker's heap has grown to this print's pictures; it goes with the worker.
    endImageWorker();
  }
}
