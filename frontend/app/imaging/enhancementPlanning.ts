// The editor's Auto Enhance plan of its picture, made in the image worker: measuring a
// 1500-pixel picture held the page thread for 50 to 150 ms, long enough to be felt by whatever
// the user did next (pressing Print, dragging the crop). The worker stays warm afterwards, as it
// does after a print, so that a print soon after finds it ready.
import type { Mat } from "./cv";
import { endImageWorker, WARM_WORKER_MS } from "./imageWorkerBridge";
import { requestWithPixels } from "./printWorker";
import type { AutoEnhanceOptions, EnhancementPlan } from "./toneEnhance";
import { PLAN_ENHANCEMENT } from "./workerMessages";

export function isEnhancementPlan(value: unknown): value is EnhancementPlan {
  const plan = value as Partial<EnhancementPlan> | null;
  return (
    typeof plan === "object" &&
    plan !== null &&
    typeof plan.factor === "number" &&
    typeof plan.offset === "number" &&
    (plan.saturation === null || typeof plan.saturation === "number") &&
    typeof plan.sharpen === "boolean" &&
    typeof plan.denoise === "boolean"
  );
}

// The plan of a picture the caller keeps alive until this settles; rejects when the worker
// cannot make it.
export async function planInWorker(
  image: Mat,
  options: AutoEnhanceOptions,
): Promise<EnhancementPlan> {
  try {
    const reply = await requestWithPixels(PLAN_ENHANCEMENT, image, { options });
    if (!isEnhancementPlan(reply)) throw new Error("Web Worker sent no plan");
    return reply;
  } finally {
    endImageWorker(WARM_WORKER_MS);
  }
}
