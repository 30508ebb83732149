// What the printed page is made of once the photo is edited and enhanced: the size the photo is
// fitted to, where the canvas moved it, and the sheet with its marks. The page thread writes
// the order; the image worker, or the page thread itself when the worker fails, carries it out.
import type { PrintViewport } from "../editor/printViewport";
import { release, type Mat } from "../imaging/cv";
import { cropMarkFrame, type FrameMillimetres } from "./cropMarks";
import { fitToTarget } from "./fitToTarget";
import type { PageLayout } from "./printPage";
import type { PrintSettings } from "./printSettings";
import {
  computePrintTarget,
  pageSizeOf,
  viewportOffsets,
  type PageSize,
} from "./printTarget";

interface FitTarget {
  width: number;
  height: number;
  offsetX: number;
  offsetY: number;
}

export interface PageOrder {
  fit: FitTarget;
  layout: PageLayout;
}

export function pageOrderOf(
  settings: PrintSettings,
  frameSize: FrameMillimetres | null | undefined,
  viewport: PrintViewport | null | undefined,
): PageOrder {
  const target = computePrintTarget(settings);
  const offsets = viewportOffsets(viewport, target);
  const page = pageSizeOf(settings, target);
  return {
    fit: {
      width: target.targetWidthPx,
      height: target.targetHeightPx,
      offsetX: offsets.x,
      offsetY: offsets.y,
    },
    layout: { page, marks: cropMarkFrame(target, frameSize, page) },
  };
}

// The photo fitted to the order's target: takes the image over, as the fit does.
export function fitToOrder(image: Mat, order: PageOrder): Promise<Mat> {
  const { width, height, offsetX, offsetY } = order.fit;
  return fitToTarget(image, width, height, offsetX, offsetY);
}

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
    Number.isInteger(fit?.offsetY)
  );
}

function isPageOrder(value: unknown): value is PageOrder {
  const order = value as Partial<PageOrder> | null;
  const layout = order?.layout as Partial<PageLayout> | undefined;
  return (
    isFitTarget(order?.fit) &&
    isSize(layout?.page) &&
    (layout.marks === null || isSize(layout.marks))
  );
}

type PageComposer = (photo: Mat, layout: PageLayout) => Promise<string>;

// The worker's side: the photo fitted and handed to the composer. The fit takes the photo over,
// so whatever holds it afterwards is deleted here.
export async function carryOutPageOrder(
  image: Mat,
  order: unknown,
  compose: PageComposer,
): Promise<string> {
  if (!isPageOrder(order)) throw new Error("Invalid page order");
  const photo = await fitToOrder(image, order);
  try {
    return await compose(photo, order.layout);
  } finally {
    release(photo);
  }
}
