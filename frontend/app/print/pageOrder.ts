// What the printed page is made of once the photo is decoded: the crops to replay, the steps
// that finish the photo, the size it is fitted to, where the canvas moved it, and the sheet
// with its marks. The page thread writes the order; the image worker, or the page thread itself
// when the worker fails, carries it out.
import type { PrintViewport } from "../editor/printViewport";
import { release, type CV, type Mat } from "../imaging/cv";
import type { EnhancementOptions, SharedSteps } from "../imaging/printPipeline";
import type { CropRect, OperationState } from "../library/libraryPhoto";
import { cropsOf } from "./cropHistory";
import { cropMarkFrame, type FrameMillimetres } from "./cropMarks";
import { cropTasks } from "./editReplay";
import {
  fitForPage,
  type Enlargement,
  type FitTarget,
  type FittedPhoto,
} from "./fitToTarget";
import { runTasks } from "./safeDeleteMat";
import type { PageLayout } from "./printPage";
import type { PrintSettings } from "./printSettings";
import {
  finishSteps,
  isFiniteNumber,
  isPrintFinish,
  type PrintFinish,
} from "./printSteps";
import {
  computePrintTarget,
  pageSizeOf,
  viewportOffsets,
  type PageSize,
} from "./printTarget";

// An order without finishing steps has the photo only fitted.
export interface PageOrder {
  crops: CropRect[];
  finish?: PrintFinish;
  fit: FitTarget;
  layout: PageLayout;
}

const DEFAULT_COMPENSATION = 15;

export function printEnhancementOptions(
  operationState: OperationState | null | undefined,
  settings: PrintSettings,
): EnhancementOptions {
  return {
    autoMode: operationState?.autoEnhance ?? false,
    printOptimize: true,
    targetDPI: computePrintTarget(settings).dpiX,
    sharpen: true,
    denoise: true,
    preserveSkinTones: true,
    printBrightnessCompensation:
      settings.print_brightness_compensation ?? DEFAULT_COMPENSATION,
  };
}

export function pageOrderOf(
  settings: PrintSettings,
  frameSize: FrameMillimetres | null | undefined,
  viewport: PrintViewport | null | undefined,
  operationState?: OperationState | null,
): PageOrder {
  const target = computePrintTarget(settings);
  const offsets = viewportOffsets(viewport, target);
  const page = pageSizeOf(settings, target);
  return {
    crops: operationState ? cropsOf(operationState) : [],
    finish: {
      autoEnhance: operationState?.autoEnhance ?? false,
      adjustments: operationState?.adjustments ?? null,
      enhancement: printEnhancementOptions(operationState, settings),
    },
    fit: {
      width: target.targetWidthPx,
      height: target.targetHeightPx,
      offsetX: offsets.x,
      offsetY: offsets.y,
      rowsPerColumn: target.dpiY / target.dpiX,
    },
    layout: { page, marks: cropMarkFrame(target, frameSize, page) },
  };
}

const isPositive = (value: unknown) =>
  isFiniteNumber(value) && Number(value) > 0;

const isCount = (value: unknown) =>
  Number.isInteger(value) && Number(value) >= 0;

function isSize(value: unknown): value is PageSize {
  const size = value as Partial<PageSize> | null;
  return (
    typeof size === "object" &&
    size !== null &&
    isCount(size.width) &&
    isCount(size.height)
  );
}

function isFitTarget(value: unknown): value is FitTarget {
  const fit = value as Partial<FitTarget> | null;
  return (
    isSize(value) &&
    Number.isInteger(fit?.offsetX) &&
    Number.isInteger(fit?.offsetY) &&
    (fit?.rowsPerColumn === undefined || isPositive(fit.rowsPerColumn))
  );
}

function isCropRect(value: unknown): value is CropRect {
  const rect = value as Partial<CropRect> | null;
  return (
    typeof rect === "object" &&
    rect !== null &&
    [rect.x, rect.y, rect.width, rect.height, rect.rotate].every(
      isFiniteNumber,
    ) &&
    typeof rect.rotated === "boolean"
  );
}

function isPageOrder(value: unknown): value is PageOrder {
  const order = value as Partial<PageOrder> | null;
  const layout = order?.layout as Partial<PageLayout> | undefined;
  return (
    Array.isArray(order?.crops) &&
    order.crops.every(isCropRect) &&
    (order?.finish === undefined || isPrintFinish(order.finish)) &&
    isFitTarget(order?.fit) &&
    isSize(layout?.page) &&
    (layout.marks === null || isSize(layout.marks))
  );
}

type PageComposer = (
  photo: Mat,
  layout: PageLayout,
  enlargement: Enlargement | null,
) => Promise<string>;

// The photo as the order makes it: cut and turned as the crops say, then fitted, and finished
// at the smaller of its shown size and its printed size; the print enhancement's analysis and
// colour steps by the shared steps given, if any. Takes the image over.
export async function photoOfOrder(
  cv: CV,
  image: Mat,
  order: PageOrder,
  shared?: SharedSteps,
): Promise<FittedPhoto> {
  const finish = order.finish ? finishSteps(cv, order.finish, shared) : [];
  const cropped = await runTasks(image, cropTasks(order.crops));
  return fitForPage(cropped, order.fit, finish);
}

// The worker's side: the photo made and handed to the composer. The steps take the photo over,
// so whatever holds it afterwards is deleted here.
export async function carryOutPageOrder(
  cv: CV,
  image: Mat,
  order: unknown,
  compose: PageComposer,
  shared?: SharedSteps,
): Promise<string> {
  if (!isPageOrder(order)) throw new Error("Invalid page order");
  const { photo, enlargement } = await photoOfOrder(cv, image, order, shared);
  try {
    return await compose(photo, order.layout, enlargement);
  } finally {
    release(photo);
  }
}
