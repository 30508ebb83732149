// The crops of a photo in the order they were made. The crop dialog cuts each new crop from
// the picture the editor shows, which after a first crop is that crop's result, so the print
// must replay every crop in turn to show the same part of the original.
import type { CropRect, OperationState } from "../library/libraryPhoto";

const sameRect = (a: CropRect, b: CropRect) =>
  a.x === b.x &&
  a.y === b.y &&
  a.width === b.width &&
  a.height === b.height &&
  a.rotate === b.rotate &&
  a.rotated === b.rotated;

// The crops to replay, first to last. A history that does not end in the current `cropRect`
// was left behind by a change that replaced the rectangle alone; the rectangle then stands on
// its own, as it does in a state that keeps no history.
export function cropsOf(state: OperationState): CropRect[] {
  const current = state.cropRect;
  if (!current) return [];
  const steps = state.cropSteps ?? [];
  const last = steps[steps.length - 1];
  return last && sameRect(last, current) ? steps : [current];
}

// The operation state after one more crop: it becomes `cropRect` and the end of the history.
export function withCropAppended(
  state: OperationState,
  rect: CropRect,
): OperationState {
  return { ...state, cropRect: rect, cropSteps: [...cropsOf(state), rect] };
}
