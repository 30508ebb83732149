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
import type { OperationState } from "../library/libraryPhoto";
import { replayLog } from "./composeLogger";
import {
  cropMarkFrame,
  drawCropMarks,
  type FrameMillimetres,
} from "./cropMarks";
import { replayEditOperations } from "./editReplay";
import { fitToTarget } from "./fitToTarget";
import {
  drawPhotoCentred,
  encodePage,
  fillPage,
  newCanvas,
  PAGE_CANVAS_OPTIONS,
  releaseCanvas,
} from "./printPage";
import type { PrintSettings } from "./printSettings";
import {
  computePrintTarget,
  pageSizeOf,
  resolutionOf,
  viewportOffsets,
  type PrintTarget,
} from "./printTarget";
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

function composePage(
  photo: Mat,
  settings: PrintSettings,
  target: PrintTarget,
  frameSize: FrameMillimetres | null | undefined,
): string {
  const page = pageSizeOf(settings, target);
  const canvas = newCanvas(page.width, page.height);
  const context = canvas.getContext("2d", PAGE_CANVAS_OPTIONS);
  if (!context) {
    replayLog.error("Failed to get canvas context");
    return matToDataURL(photo, "image/jpeg", PRINT_JPEG_QUALITY);
  }
  try {
    fillPage(context, page);
    drawPhotoCentred(requireImageLibrary(), context, photo, page);
    const frame = cropMarkFrame(target, frameSize, page);
    if (frame)
      drawCropMarks(canvas, frame.width, frame.height, page.width, page.height);
    return encodePage(canvas, page);
  } finally {
    releaseCanvas(canvas);
  }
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
    const target = computePrintTarget(settings);
    const offsets = viewportOffsets(viewport, target);
    image = await fitToTarget(
      image,
      target.targetWidthPx,
      target.targetHeightPx,
      offsets.x,
      offsets.y,
    );
    await nextTask();
    return composePage(image, settings, target, frameSize);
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
