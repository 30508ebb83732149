// The crop dialog's print aspects: the size presets in both orientations, and how a frame picks
// its aspect and preset.
import type { FrameSizeOption } from "../catalog/catalogOptions";

export interface CropSizePreset {
  portrait: string;
  landscape: string;
  // Width over height of the portrait form.
  aspect: number;
}

const preset = (short: number, long: number): CropSizePreset => ({
  portrait: `${short}x${long}`,
  landscape: `${long}x${short}`,
  aspect: short / long,
});

export const CROP_SIZE_PRESETS: readonly CropSizePreset[] = [
  preset(4, 6),
  preset(5, 7),
  preset(8, 10),
  preset(8.5, 11),
  preset(11, 14),
  preset(16, 20),
];

export const FREE_KEY = "free";
export const SQUARE_KEY = "1:1";
export const CUSTOM_KEY = "custom";

export const presetKey = (row: CropSizePreset, isLandscape: boolean) =>
  isLandscape ? row.landscape : row.portrait;

export const presetAspect = (row: CropSizePreset, isLandscape: boolean) =>
  isLandscape ? 1 / row.aspect : row.aspect;

// Each size key's partner in the other orientation; "free", "1:1" and "custom" keep theirs.
export function swapPresetKey(key: string): string {
  for (const row of CROP_SIZE_PRESETS) {
    if (key === row.portrait) return row.landscape;
    if (key === row.landscape) return row.portrait;
  }
  return key;
}

// Frame names are matched by the numbers they contain, in the presets' order, so a custom
// "14×16" frame counts as "4x6".
const NAME_PARTS: readonly (readonly [string, string])[] = [
  ["4", "6"],
  ["5", "7"],
  ["8", "10"],
  ["8.5", "11"],
  ["11", "14"],
  ["16", "20"],
];

type FrameShape = Pick<
  FrameSizeOption,
  "name" | "width_inches" | "height_inches"
>;

export function presetKeyForFrame(
  frame: FrameShape,
  isLandscape: boolean,
): string {
  const index = NAME_PARTS.findIndex(
    ([a, b]) => frame.name.includes(a) && frame.name.includes(b),
  );
  if (index < 0) return CUSTOM_KEY;
  return presetKey(CROP_SIZE_PRESETS[index], isLandscape);
}

export function frameAspect(frame: FrameShape, isLandscape: boolean): number {
  return isLandscape
    ? frame.height_inches / frame.width_inches
    : frame.width_inches / frame.height_inches;
}

// What the dialog forces on the selection: `aspect` undefined means free.
export interface AspectChoice {
  aspect: number | undefined;
  presetKey: string;
  isLandscape: boolean;
}

const isPositive = (value: number) => Number.isFinite(value) && value > 0;

// The frame's aspect (when it has a usable one) and its preset, in the choice's orientation.
export function applyFrameRule(
  choice: AspectChoice,
  frame: FrameShape | null | undefined,
): AspectChoice {
  if (!frame) return choice;
  const aspect = frameAspect(frame, choice.isLandscape);
  return {
    ...choice,
    aspect: isPositive(aspect) ? aspect : choice.aspect,
    presetKey: presetKeyForFrame(frame, choice.isLandscape),
  };
}

export function initialChoice(
  frame: FrameShape | null | undefined,
  isLandscape: boolean,
): AspectChoice {
  return applyFrameRule(
    { aspect: undefined, presetKey: FREE_KEY, isLandscape },
    frame,
  );
}

export const freeChoice = (): AspectChoice => ({
  aspect: undefined,
  presetKey: FREE_KEY,
  isLandscape: false,
});

export const squareChoice = (): AspectChoice => ({
  aspect: 1,
  presetKey: SQUARE_KEY,
  isLandscape: false,
});

export function sizeChoice(
  row: CropSizePreset,
  isLandscape: boolean,
): AspectChoice {
  return {
    aspect: presetAspect(row, isLandscape),
    presetKey: presetKey(row, isLandscape),
    isLandscape,
  };
}

// Turns the choice; with a frame the frame's turned aspect and preset then take over.
export function toggleOrientation(
  choice: AspectChoice,
  frame: FrameShape | null | undefined,
): AspectChoice {
  const turned: AspectChoice = {
    isLandscape: !choice.isLandscape,
    aspect: choice.aspect ? 1 / choice.aspect : choice.aspect,
    presetKey: swapPresetKey(choice.presetKey),
  };
  return applyFrameRule(turned, frame);
}
