// The messages between the page and the image worker.
export interface WorkerRequest {
  type: string;
  data: Record<string, unknown>;
  id: string;
}

export type WorkerReply =
  | { type: "success"; data: unknown; id: string }
  | { type: "error"; error: string; id: string };

// The print operations: their `data` carries the photo as `image`, a PixelImage whose pieces
// are transferred, or as `source`, the data URL of its file, which the worker decodes;
// "enhanceForPrint" also its `options` and "composePrintPage" its `order`, a PageOrder; the
// page comes back as a JPEG data URL.
// The first message to a new worker, unanswered: its runtime starts loading, from `data.module`
// (the page's compiled WebAssembly module) when that is given.
export const WORKER_RUNTIME = "startRuntime";

export const PRINT_ANALYSIS = "analyzeForPrint";
export const PRINT_ENHANCEMENT = "enhanceForPrint";
export const PRINT_PAGE = "composePrintPage";
// The editor's Auto Enhance plan of its picture: `data` carries the `image` (a PixelImage) and
// the `options`; the plan (an EnhancementPlan) comes back.
export const PLAN_ENHANCEMENT = "planEnhancement";
// From the print's worker to a band worker of its own: `data` carries the `image` (a band's
// window, a PixelImage), the `band` (a FinishBand), the enhancement's `plan` and the `dpi`; the
// band's finished rows come back as a PixelImage whose pieces are transferred.
export const PRINT_BAND = "finishPrintBand";
// From the print's worker to a band worker of its own: `data` carries the `image` (a band's
// window, a PixelImage), the `band` (a WindowBand) and the `photoRows` of the whole photo; the
// band's tally (a BandTally) comes back.
export const PRINT_ANALYSIS_BAND = "analysePrintBand";
