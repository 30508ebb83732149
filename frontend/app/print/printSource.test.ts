import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { freshOperationState, type CropRect } from "../library/libraryPhoto";
import { installFakeShell } from "../shell/testing/fakeShell";
import { answerCommands } from "../shell/testing/homeCommands";
import { libraryPhoto } from "../shell/testing/homeStandIns";
import { cropCutOf, isPlainCut } from "./cropCut";
import { cropRegion } from "./editReplay";
import { fitPlanOf, type FitTarget } from "./fitToTarget";
import { DEFAULT_PRINT_SETTINGS, type PrintSettings } from "./printSettings";
import { neededSourceSize, printSourceOf } from "./printSource";

const crop = (x: number, y: number, w: number, h: number, rotate = 0) => ({
  x,
  y,
  width: w,
  height: h,
  rotate,
  rotated: false,
});

const fit = (width: number, height: number, rowsPerColumn = 1): FitTarget => ({
  width,
  height,
  offsetX: 0,
  offsetY: 0,
  rowsPerColumn,
});

// The photo as the back end answers it: shrunk by the largest of 8, 4 and 2 that keeps the
// needed size (each side rounded down), then resampled to the least size of its shape that
// holds it.
function reducedBy(
  photo: { width: number; height: number },
  needed: { width: number; height: number },
) {
  const factor =
    [8, 4, 2].find(
      (f) =>
        Math.floor(photo.width / f) >= needed.width &&
        Math.floor(photo.height / f) >= needed.height,
    ) ?? 1;
  const width = Math.floor(photo.width / factor);
  const height = Math.floor(photo.height / factor);
  const scale = Math.max(
    (needed.width + 0.25) / width,
    (needed.height + 0.25) / height,
  );
  return {
    width: Math.round(width * scale),
    height: Math.round(height * scale),
  };
}

const cutOf = (size: { width: number; height: number }, rect: CropRect) =>
  isPlainCut(rect)
    ? cropRegion(size.width, size.height, rect)
    : cropCutOf(rect, size.width, size.height);

describe("neededSourceSize", () => {
  // The need is what matters: any photo that keeps it, cut by the same crops, still covers the
  // target without being enlarged, so the page's own fit makes the final size.
  it.each([
    [
      "a landscape photo into a portrait opening",
      6000,
      4000,
      [],
      fit(1500, 2100),
    ],
    ["a landscape opening", 6000, 4000, [], fit(2100, 1500)],
    ["an odd-sized photo", 4001, 2999, [], fit(501, 377)],
    ["a plain crop", 6000, 4000, [crop(0.1, 0.2, 0.5, 0.4)], fit(900, 700)],
    [
      "two crops, the second turned",
      6000,
      4000,
      [crop(0.25, 0.25, 0.5, 0.5), crop(0.1, 0.1, 0.8, 0.8, 33)],
      fit(300, 200),
    ],
    [
      "a crop reaching past the edge",
      4000,
      3000,
      [crop(0.6, 0, 0.6, 1)],
      fit(400, 600),
    ],
    ["a 600 x 300 dpi page", 6000, 4000, [], fit(2100, 750, 0.5)],
    ["a 300 x 600 dpi page", 6000, 4000, [], fit(1050, 1500, 2)],
  ])("%s keeps enough pixels", (_, width, height, crops, target) => {
    const needed = neededSourceSize({ width, height }, crops, target);
    expect(needed).not.toBeNull();
    expect(needed!.width).toBeLessThan(width);
    expect(needed!.height).toBeLessThan(height);
    for (const size of [needed!, reducedBy({ width, height }, needed!)]) {
      const cut = (crops as CropRect[]).reduce(cutOf, size);
      const plan = fitPlanOf(cut.width, cut.height, target);
      expect(plan.scaleX).toBeLessThanOrEqual(1);
      expect(plan.scaleY).toBeLessThanOrEqual(1);
    }
  });

  // Kept at the need, a photo neither cropped nor on an uneven page is only cut by the fit: the
  // side that binds comes back exactly as large as the target.
  it.each([
    ["a landscape photo into a portrait opening", 6000, 4000, fit(1500, 2100)],
    ["a landscape opening", 6000, 4000, fit(2100, 1500)],
    ["an odd-sized photo", 4001, 2999, fit(501, 377)],
    ["48 MP into 10 x 8 in at 300 dpi", 8000, 6000, fit(3000, 2400)],
    ["24 MP into 10 x 8 in at 300 dpi", 6000, 4000, fit(3000, 2400)],
    ["a portrait photo into a square", 3000, 4500, fit(1800, 1800)],
    ["a photo of nearly the target's shape", 6001, 4000, fit(3000, 2000)],
  ])("%s is fitted without a resize", (_, width, height, target) => {
    const photo = { width, height };
    const needed = neededSourceSize(photo, [], target);
    expect(needed).toEqual({ width: target.width, height: target.height });
    const kept = reducedBy(photo, needed!);
    for (const offsets of [{}, { offsetX: 40, offsetY: -25 }]) {
      const plan = fitPlanOf(kept.width, kept.height, {
        ...target,
        ...offsets,
      });
      expect([plan.scaleX, plan.scaleY]).toEqual([1, 1]);
      expect([plan.width, plan.height]).toEqual([
        plan.region.width,
        plan.region.height,
      ]);
    }
  });

  it.each([
    ["a target as large as the photo", 1200, 900, [], fit(1200, 900)],
    ["an enlarged photo", 800, 600, [], fit(1200, 1800)],
    [
      "a small crop enlarged",
      6000,
      4000,
      [crop(0.45, 0.45, 0.05, 0.05)],
      fit(600, 400),
    ],
    ["a page whose rows enlarge", 6000, 4000, [], fit(1000, 4100, 2)],
  ])("needs the whole photo for %s", (_, width, height, crops, target) => {
    expect(neededSourceSize({ width, height }, crops, target)).toBeNull();
  });
});

describe("printSourceOf", () => {
  let shell: ReturnType<typeof installFakeShell>;
  beforeEach(() => {
    shell = installFakeShell();
  });
  afterEach(() => shell.uninstall());

  const settings: PrintSettings = { ...DEFAULT_PRINT_SETTINGS, dpi: 300 };
  const large = libraryPhoto("a", { width: 6000, height: 4000 });
  const calls = () => shell.fake.invoke.mock.calls.map(([name]) => name);

  it.each([
    ["a large photo, reduced", large, { width: 1800, height: 1200 }],
    [
      "a photo no larger than its print, whole",
      libraryPhoto("a", { width: 600, height: 400 }),
      { width: 600, height: 400 },
    ],
  ])("prints %s from the back end's pixels", async (_, photo, size) => {
    const kept = { pixels: "kept-1", channels: 3, ...size };
    answerCommands(shell.fake, { read_photo_for_print: () => kept });
    expect(await printSourceOf(photo, settings, null, null)).toEqual(kept);
    const [, args] = shell.fake.invoke.mock.calls[0];
    expect(args).toMatchObject({ filePath: "/photos/a.jpg" });
    expect(calls()).toEqual(["read_photo_for_print"]);
  });

  it.each([
    ["a TIFF", "tif", "image/tiff"],
    ["a PNG", "png", "image/png"],
    ["a CMYK JPEG", "jpg", "image/jpeg"],
  ])(
    "prints %s the back end keeps as its file, never reading it here",
    async (_, format, type) => {
      const file = { file: "kept-2", type };
      answerCommands(shell.fake, { read_photo_for_print: () => file });
      const photo = { ...large, format };
      expect(await printSourceOf(photo, settings, null, null)).toEqual(file);
      expect(calls()).toEqual(["read_photo_for_print"]);
    },
  );

  it("asks for the whole photo when the print needs all of it", async () => {
    answerCommands(shell.fake, {});
    await printSourceOf(
      libraryPhoto("a", { width: 600, height: 400 }),
      settings,
      null,
      null,
    );
    const [, args] = shell.fake.invoke.mock.calls[0];
    expect(args).toMatchObject({ minWidth: 600, minHeight: 400 });
  });

  it.each([
    ["the back end answers nothing", large, ["read_photo_for_print"]],
    ["the photo's size is unknown", libraryPhoto("a"), []],
  ])("reads the stored file when %s", async (_, photo, first) => {
    answerCommands(shell.fake, { read_file_as_base64: () => "ORIGINAL" });
    const png = { ...photo, format: "png" };
    expect(await printSourceOf(png, settings, null, null)).toBe(
      "data:image/png;base64,ORIGINAL",
    );
    expect(calls()).toEqual([...first, "read_file_as_base64"]);
  });

  it("fails with the back end's reason and reads nothing else", async () => {
    const cause =
      "Failed to read photo /photos/a.jpg: Premature end of JPEG file";
    answerCommands(shell.fake, {
      read_photo_for_print: () => {
        throw new Error(cause);
      },
    });
    await expect(printSourceOf(large, settings, null, null)).rejects.toBe(
      cause,
    );
    expect(calls()).toEqual(["read_photo_for_print"]);
  });

  it("asks for the size the crops and the opening need", async () => {
    answerCommands(shell.fake, {});
    const cropped = {
      ...large,
      operationState: {
        ...freshOperationState(),
        cropRect: crop(0, 0, 0.75, 0.75),
      },
    };
    await printSourceOf(cropped, settings, null, null);
    const [, whole] = shell.fake.invoke.mock.calls[0];
    shell.fake.invoke.mockClear();
    await printSourceOf(large, settings, null, null);
    const [, uncut] = shell.fake.invoke.mock.calls[0];
    const need = (args: unknown) => args as { minWidth: number };
    expect(need(whole).minWidth).toBeGreaterThan(1.3 * need(uncut).minWidth);
  });
});
