// The one image that is printed: the photo's original file with the user's edits replayed,
// enhanced for print, filling its frame opening at the printer's resolution, in the middle of a
// white page of the paper's size, with trimming marks when a mat lies between photo and frame.
import type { PrintViewport } from "../editor/printViewport";
import { matFromImageInBands } from "../imaging/bandedDecode";
import { loadImageElement, matToDataURL } from "../imaging/canvasImages";
import { cvError, type Mat } from "../imaging/cv";
import {
  ensureImageLibraryLoaded,
  getImageLibrary,
  isImageLibraryAvailable,
} from "../imaging/imageLibrary";
import { requireImageLibrary } from "../imaging/imageOperations";
import {
  enhanceImageProfessional,
  type EnhancementOptions,
} from "../imaging/printEnhance";
import { PRINT_JPEG_QUALITY } from "../imaging/printPipeline";
import { inWorkerElseOnPage, requestWithPixels } from "../imaging/printWorker";
import { PRINT_PAGE } from "../imaging/workerMessages";
import type { OperationState } from "../library/libraryPhoto";
import { replayLog } from "./composeLogger";
import type { FrameMillimetres } from "./cropMarks";
import { replayEditOperations } from "./editReplay";
import { fitToOrder, pageOrderOf, type PageOrder } from "./pageOrder";
import {
  drawPage,
  encodePage,
  newCanvas,
  pageContext,
  releaseCanvas,
  type PageLayout,
} from "./printPage";
import type { PrintSettings } from "./printSettings";
import { resolutionOf } from "./printTarget";
import { safeDeleteMat } from "./safeDeleteMat";

const DEFAULT_COMPENSATION = 15;

// Lets the page paint and answer between the long synchronous image steps.
const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

async function loadImage(url: string): Promise<HTMLImageElement> {
  try {
    return await loadImageElement(url);
  } catch {
    throw new Error("Failed to load image");
  }
}

export function printEnhancementOptions(
  operationState: OperationState | null | undefined,
  settings: PrintSettings,
): EnhancementOptions {
  return {
    autoMode: operationState?.autoEnhance ?? false,
    printOptimize: true,
    targetDPI: resolutionOf(settings.printer_dpi_x, settings.dpi),
    sharpen: true,
    denoise: true,
    preserveSkinTones: true,
    printBrightnessCompensation:
      settings.print_brightness_compensation ?? DEFAULT_COMPENSATION,
  };
}

// The enhanced photo as a new Mat, decoded from the enhancement's JPEG; the image itself when
// the enhancement gives nothing or fails, so that the print goes on without it.
async function enhancedForPrint(
  image: Mat,
  options: EnhancementOptions,
): Promise<Mat> {
  try {
    const result = await enhanceImageProfessional(image, options);
    if (!result.success || !result.dataUrl) {
      replayLog.warn(
        "Professional enhancement returned no result, using original",
      );
      return image;
    }
    return await matFromImageInBands(await loadImage(result.dataUrl));
  } catch (error) {
    replayLog.warn(
      "Professional enhancement failed, continuing with manual adjustments:",
      error,
    );
    return image;
  }
}

function composePage(photo: Mat, layout: PageLayout): string {
  const canvas = newCanvas(layout.page.width, layout.page.height);
  const context = pageContext(canvas);
  if (!context) {
    replayLog.error("Failed to get canvas context");
    return matToDataURL(photo, "image/jpeg", PRINT_JPEG_QUALITY);
  }
  try {
    drawPage(requireImageLibrary(), context, photo, layout);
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

// The page as a JPEG data URL. Rejects only when the image runtime fails to load; when the page
// cannot be made it resolves with the source unchanged, so that the original file is printed.
export async function replayOperationsForPrintProfessional(
  source: string,
  operationState: OperationState | null | undefined,
  settings: PrintSettings,
  frameSize: FrameMillimetres | null | undefined,
  viewport?: PrintViewport | null,
): Promise<string> {
  await ensureImageLibraryLoaded();
  if (!isImageLibraryAvailable()) return source;
  let image: Mat | null = null;
  try {
    image = await matFromImageInBands(await loadImage(source));
    image = await replayEditOperations(image, operationState);
    const options = printEnhancementOptions(operationState, settings);
    const enhanced = await enhancedForPrint(image, options);
    if (enhanced !== image) {
      safeDeleteMat(image);
      image = enhanced;
    }
    await nextTask();
    const order = pageOrderOf(settings, frameSize, viewport);
    // The fit and the page's drawing and encoding are the print's longest steps over a whole
    // page of pixels; in the worker they leave the page free to answer meanwhile.
    return await inWorkerElseOnPage(
      "Web Worker page composition failed, composing on the page thread:",
      () => pageInWorker(image as Mat, order),
      async () => {
        image = await fitToOrder(image as Mat, order);
        await nextTask();
        return composePage(image, order.layout);
      },
    );
  } catch (error) {
    replayLog.error(
      "replayOperationsForPrintProfessional failed:",
      cvError(getImageLibrary(), error),
    );
    return source;
  } finally {
    safeDeleteMat(image);
  }
}
