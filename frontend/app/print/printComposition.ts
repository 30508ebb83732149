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
import {
  endImageWorker,
  initImageWorker,
  postWorkerRequest,
  WARM_WORKER_MS,
} from "../imaging/imageWorkerBridge";
import { isKeptFile } from "../imaging/keptFile";
import { isKeptPixels, type PhotoSource } from "../imaging/keptPixels";
import { matFromPhotoSource } from "../imaging/photoDecoding";
import { inWorkerElseOnPage } from "../imaging/printWorker";
import { PRINT_PAGE } from "../imaging/workerMessages";
import type { OperationState } from "../library/libraryPhoto";
import { replayLog } from "./composeLogger";
import type { FrameMillimetres } from "./cropMarks";
import type { Enlargement } from "./fitToTarget";
import { carryOutPageOrder, pageOrderOf, type PageOrder } from "./pageOrder";
import {
  drawPage,
  encodePage,
  newCanvas,
  pageContext,
  releaseCanvas,
  type PageLayout,
} from "./printPage";
import { isPostedPage, type PostedPage, type PrintedPage } from "./printedPage";
import type { PrintSettings } from "./printSettings";
import { safeDeleteMat } from "./safeDeleteMat";

export { printEnhancementOptions } from "./pageOrder";

// What the page is composed from, and how to read it anew: the back end's kept pixels or file are
// fetched once, so the page thread reads the photo again when the worker may have taken them.
export interface PrintSource {
  photo: PhotoSource;
  again: () => Promise<PhotoSource>;
}

// Lets the page paint and answer between the long synchronous image steps.
const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

async function composePage(
  cv: CV,
  photo: Mat,
  layout: PageLayout,
  enlargement: Enlargement | null,
): Promise<string> {
  const canvas = newCanvas(layout.page.width, layout.page.height);
  try {
    const context = pageContext(canvas);
    if (!context) throw new Error("Failed to get canvas context");
    drawPage(cv, context, photo, layout, newCanvas, enlargement);
    return encodePage(canvas, layout.page);
  } finally {
    releaseCanvas(canvas);
  }
}

function workerPage(reply: unknown): PostedPage {
  if (!isPostedPage(reply)) throw new Error("Web Worker sent no page");
  return reply;
}

async function pageOfFileInWorker(
  source: PhotoSource,
  order: PageOrder,
): Promise<PostedPage> {
  await initImageWorker();
  return workerPage(
    await postWorkerRequest(PRINT_PAGE, { source, order, posted: true }),
  );
}

// A worker that failed a job is not kept warm: it is ended at once, its heap with it.
async function endedOnFailure(
  job: () => Promise<PrintedPage>,
): Promise<PrintedPage> {
  try {
    return await job();
  } catch (error) {
    endImageWorker();
    throw error;
  }
}

const WORKER_FAILED =
  "Web Worker page composition failed, composing on the page thread:";

// The page made on the page thread; takes the photo over.
async function pageOnPage(
  cv: CV,
  photo: Mat,
  order: PageOrder,
): Promise<string> {
  await nextTask();
  return carryOutPageOrder(cv, photo, order, (fitted, layout, enlargement) =>
    composePage(cv, fitted, layout, enlargement),
  );
}

async function withDecodedPhoto(
  source: PhotoSource,
  work: (photo: Mat) => Promise<string>,
): Promise<string> {
  let photo: Mat | null = null;
  try {
    photo = await matFromPhotoSource(source);
    return await work(photo);
  } finally {
    safeDeleteMat(photo);
  }
}

// The worker fails at any step, so it may have fetched what was kept before it did.
const pageThreadPhoto = (source: PrintSource): Promise<PhotoSource> =>
  isKeptPixels(source.photo) || isKeptFile(source.photo)
    ? source.again()
    : Promise.resolve(source.photo);

// Every step of the page runs over many pixels, TIFF decoding included; in the worker they leave
// the page free to answer meanwhile. The worker decodes the photo's file itself, or fetches the
// back end's pixels of it. The page thread makes the same page from the same photo when the
// worker fails.
function printedPage(
  cv: CV,
  source: PrintSource,
  order: PageOrder,
): Promise<PrintedPage> {
  return inWorkerElseOnPage<PrintedPage>(
    WORKER_FAILED,
    () => endedOnFailure(() => pageOfFileInWorker(source.photo, order)),
    async () =>
      withDecodedPhoto(await pageThreadPhoto(source), (photo) =>
        pageOnPage(cv, photo, order),
      ),
  );
}

// The page as a JPEG data URL, or posted by the worker that made it. Rejects with the reason
// when the page cannot be made: the image runtime does not load or is not usable, the original
// does not decode, an image step fails.
export async function replayOperationsForPrintProfessional(
  source: PrintSource,
  operationState: OperationState | null | undefined,
  settings: PrintSettings,
  frameSize: FrameMillimetres | null | undefined,
  viewport?: PrintViewport | null,
): Promise<PrintedPage> {
  await ensureImageLibraryLoaded();
  if (!isImageLibraryAvailable()) throw new Error("Image Library is not ready");
  const cv = getImageLibrary();
  // A job finds the last job's worker still warm, or makes one at once so that its runtime
  // loads while the page still prepares. A worker that cannot start is the page composition's
  // fallback, reported there.
  void initImageWorker().catch(() => undefined);
  try {
    const order = pageOrderOf(settings, frameSize, viewport, operationState);
    return await printedPage(cv, source, order);
  } catch (thrown) {
    const error = cvError(cv, thrown);
    replayLog.error("replayOperationsForPrintProfessional failed:", error);
    throw error;
  } finally {
    // The worker's heap has grown to this print's pictures: a run of prints reuses it, and it
    // goes with the worker once no print has come for a while.
    endImageWorker(WARM_WORKER_MS);
  }
}
