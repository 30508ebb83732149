// The photo as the print reads it. A JPEG is decoded by the back end, upright: one larger than its
// printed size shrunk while it decodes and resampled to the least size of its shape that holds
// what the print needs, others whole. Its pixels are kept there for the print's worker to fetch
// as bytes, and the page's own fit still makes the final size. A photo the back end does not
// decode as the web view does is kept there as its file, with its type, for the worker to fetch
// and decode, so that the page thread never holds it. A file of no type the back end knows, or a
// photo whose size is not known, is read as it stands by the page.
import type { PrintViewport } from "../editor/printViewport";
import type { CropRect, LibraryPhoto } from "../library/libraryPhoto";
import type { KeptFile } from "../imaging/keptFile";
import type { KeptPixels, PhotoSource } from "../imaging/keptPixels";
import { invoke } from "../shell/bridge";
import { cropCutOf, isPlainCut } from "./cropCut";
import type { FrameMillimetres } from "./cropMarks";
import { cropRegion } from "./editReplay";
import { fitPlanOf, type FitTarget } from "./fitToTarget";
import { pageOrderOf } from "./pageOrder";
import type { PrintSettings } from "./printSettings";

export interface SourceSize {
  width: number;
  height: number;
}

const cutSize = (size: SourceSize, rect: CropRect): SourceSize =>
  isPlainCut(rect)
    ? cropRegion(size.width, size.height, rect)
    : cropCutOf(rect, size.width, size.height);

// Pixels the crops of a reduced photo may lose to rounding, each crop and the fit one on each
// side.
const roundingPixels = (crops: CropRect[]) => 2 * (crops.length + 1);

// A photo neither cropped nor printed at uneven resolutions needs the target itself: the back
// end keeps the least size of the photo's shape that holds it, which covers the target exactly on
// the side that binds, so the page's fit is a cut alone and never resizes the kept pixels again
// (a resize by 0.999 cost the fit 300 ms on a 48 MP photo). Null when the whole photo is needed.
function targetNeed(photo: SourceSize, fit: FitTarget): SourceSize | null {
  const scale = Math.max(fit.width / photo.width, fit.height / photo.height);
  return scale < 1 ? { width: fit.width, height: fit.height } : null;
}

// The upright pixels a photo of the given size must keep so that, cut by the crops, it still
// covers the fit target without being enlarged; null when the whole photo is needed.
export function neededSourceSize(
  photo: SourceSize,
  crops: CropRect[],
  fit: FitTarget,
): SourceSize | null {
  if (crops.length === 0 && (fit.rowsPerColumn ?? 1) === 1)
    return targetNeed(photo, fit);
  const cut = crops.reduce(cutSize, photo);
  const plan = fitPlanOf(cut.width, cut.height, fit);
  const margin = roundingPixels(crops);
  const scale = Math.max(
    (plan.scaleX * (cut.width + margin)) / cut.width,
    (plan.scaleY * (cut.height + margin)) / cut.height,
  );
  if (!(scale < 1)) return null;
  return {
    width: Math.min(photo.width, Math.ceil(photo.width * scale)),
    height: Math.min(photo.height, Math.ceil(photo.height * scale)),
  };
}

async function storedFile(path: string, format: string | undefined) {
  const base64 = await invoke<string>("read_file_as_base64", {
    filePath: path,
  });
  return `data:image/${format};base64,${base64}`;
}

const knownSize = (photo: LibraryPhoto): SourceSize | null =>
  photo.width && photo.height && photo.width > 0 && photo.height > 0
    ? { width: photo.width, height: photo.height }
    : null;

// What the page is composed from. A failure of either read fails the print with its reason.
export async function printSourceOf(
  photo: LibraryPhoto,
  settings: PrintSettings,
  frameSize: FrameMillimetres | null,
  viewport: PrintViewport | null | undefined,
): Promise<PhotoSource> {
  if (!photo.file_path) throw new Error("Photo file path is not available");
  const size = knownSize(photo);
  const order = pageOrderOf(
    settings,
    frameSize,
    viewport,
    photo.operationState,
  );
  if (size) {
    const needed = neededSourceSize(size, order.crops, order.fit) ?? size;
    const kept = await invoke<KeptPixels | KeptFile | null>(
      "read_photo_for_print",
      {
        filePath: photo.file_path,
        minWidth: needed.width,
        minHeight: needed.height,
      },
    );
    if (kept) return kept;
  }
  return storedFile(photo.file_path, photo.format);
}
