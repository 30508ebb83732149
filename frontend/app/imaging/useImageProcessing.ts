// The editor's image state for the selected photo: the screen image, its load with bounded
// retries, the user's adjustments, the automatic enhancement and its undo.
import { useCallback, useEffect, useRef, useState } from "react";
import { loadImageElement, matFromImage, matToDataURL } from "./canvasImages";
import { release, type Mat } from "./cv";
import { planInWorker } from "./enhancementPlanning";
import {
  ensureImageLibraryLoaded,
  isImageLibraryAvailable,
} from "./imageLibrary";
import {
  applyImageAdjustments,
  requireImageLibrary,
  type ImageAdjustments,
} from "./imageOperations";
import { sharedHandle } from "./matCopies";
import {
  loadPreviewImage,
  type PreviewPhoto,
  type PreviewRequest,
} from "./previewLoader";
import { enhanceForScreen, screenLongSide } from "./screenEnhance";
import {
  DEFAULT_AUTO_ENHANCE_OPTIONS,
  planEnhancement,
  type EnhancementPlan,
} from "./toneEnhance";

export interface EditorPhoto extends PreviewPhoto {
  id: string;
}

// What a reported failure was about, so that the owner can title it: a photo that could not be
// loaded, one that is not a usable image, or a failed enhancement.
export type ImageFailureCause = "load" | "invalid" | "enhancement";
export type ImageErrorReporter = (
  message: string,
  cause: ImageFailureCause,
) => void;

export const RETRY_STEP_MS = 1000;
// After a picture has been decoded, its Auto Enhance plan is made in the image worker once the
// canvas has shown it, so that pressing Auto Enhance only has to carry the plan out.
export const PLAN_DELAY_MS = 600;
const LAST_ATTEMPT = 3;

const LOADER_FINAL =
  "Failed to load image after multiple attempts. Please try selecting a different photo.";
const UNEXPECTED_FINAL =
  "Image loading failed after multiple attempts due to unexpected issues. Please try again.";
const isFinalText = (text: string) =>
  text.includes("corrupted") || text.includes("unsupported format");

function thrownFinal(message: string): string {
  if (!message || message === "Unknown error occurred") return UNEXPECTED_FINAL;
  return `Image loading failed after multiple attempts: ${message}. Please try again.`;
}

// Resolves once the page has painted, so that what changed before shows while the page thread
// is busy afterwards.
const afterPaint = () =>
  new Promise<void>((resolve) =>
    requestAnimationFrame(() => setTimeout(resolve, 0)),
  );

function messageOf(error: unknown): string {
  const message = (error as { message?: unknown } | null)?.message;
  return typeof message === "string" && message
    ? message
    : "Unknown error occurred";
}

export function useImageProcessing(
  photo: EditorPhoto | null | undefined,
  onAdjustmentsChange: (adjustments: ImageAdjustments) => void,
  printSettings: unknown,
  selectedFrameSize: PreviewRequest["selectedFrameSize"],
  selectedMatBoard: unknown,
  selectedMatWidth: number | null | undefined,
  onError: ImageErrorReporter,
  onAutoEnhanceChange?: (isAutoEnhanced: boolean) => void,
) {
  const [isImageLibraryReady, setImageLibraryReady] = useState(false);
  const [isProcessing, setIsProcessing] = useState(false);
  const [processedImageUrl, setProcessedImageUrl] = useState<string | null>(
    null,
  );
  const [originalImageUrl, setOriginalImageUrl] = useState<string | null>(null);
  const [isAutoEnhanced, setIsAutoEnhanced] = useState(false);

  const loadedImage = useRef<HTMLImageElement | null>(null);
  const decoded = useRef<Mat | null>(null);
  // Auto Enhance's picture before the adjustments, which are applied on top of it as the
  // print applies them.
  const enhanced = useRef<Mat | null>(null);
  const lastAdjustments = useRef<ImageAdjustments | null>(null);
  // The Auto Enhance plan of the decoded copy it was made for.
  const planned = useRef<{ source: Mat; plan: EnhancementPlan } | null>(null);
  const planTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const reportedEnhance = useRef(false);
  const remembered = useRef<{ id: string; dataUrl?: string } | null>(null);
  const original = useRef<string | null>(null);
  // Each load gets a generation; only the newest may change the state or retry.
  const generation = useRef(0);
  const loading = useRef(false);
  const retryTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const pendingAdjustments = useRef<ImageAdjustments | null>(null);
  const latest = useRef({
    photo,
    onAdjustmentsChange,
    onError,
    onAutoEnhanceChange,
    selectedFrameSize,
    selectedMatBoard,
    selectedMatWidth,
  });
  latest.current = {
    photo,
    onAdjustmentsChange,
    onError,
    onAutoEnhanceChange,
    selectedFrameSize,
    selectedMatBoard,
    selectedMatWidth,
  };

  const replaceDecoded = (mat: Mat | null) => {
    release(decoded.current);
    decoded.current = mat;
    planned.current = null;
    if (planTimer.current) clearTimeout(planTimer.current);
  };

  // The plan of the decoded copy, made now unless it was made before.
  const planOf = (source: Mat): EnhancementPlan => {
    if (planned.current?.source !== source) {
      const plan = planEnhancement(
        requireImageLibrary(),
        source,
        DEFAULT_AUTO_ENHANCE_OPTIONS,
      );
      planned.current = { source, plan };
    }
    return planned.current.plan;
  };

  // A plan that arrives after its picture was replaced, or after Auto Enhance made its own, is
  // not kept. Auto Enhance pressed before it arrives makes the plan itself rather than wait on a
  // worker that may be busy with a print, and reports a failure then. A picture replaced while
  // its pixels were being copied fails its plan; that is no failure worth a warning.
  const planInBackground = (source: Mat) => {
    const isShown = () => decoded.current === source;
    planInWorker(source, DEFAULT_AUTO_ENHANCE_OPTIONS).then(
      (plan) => {
        if (isShown() && !planned.current) planned.current = { source, plan };
      },
      (error: unknown) => {
        if (isShown()) console.warn("Auto Enhance: planning failed:", error);
      },
    );
  };

  const planLater = () => {
    planTimer.current = setTimeout(() => {
      planTimer.current = null;
      if (decoded.current && isImageLibraryAvailable())
        planInBackground(decoded.current);
    }, PLAN_DELAY_MS);
  };
  // The enhanced picture as an image URL, made when first asked for.
  const enhancedUrl = useRef<string | null>(null);
  const replaceEnhanced = (mat: Mat | null) => {
    release(enhanced.current);
    enhanced.current = mat;
    enhancedUrl.current = null;
  };

  // The picture the adjustments start from, a Mat of the caller's to delete: a shared handle on
  // Auto Enhance's while it is on (the adjustments only read it), else the loaded one decoded.
  const adjustmentBase = (): Mat =>
    enhanced.current
      ? sharedHandle(enhanced.current)
      : matFromImage(loadedImage.current as HTMLImageElement);

  const applyAdjustments = useCallback((adjustments: ImageAdjustments) => {
    if (loading.current) pendingAdjustments.current = adjustments;
    lastAdjustments.current = adjustments;
    if (!isImageLibraryAvailable() || !decoded.current || !loadedImage.current)
      return;
    setIsProcessing(true);
    const made: (Mat | null)[] = [];
    try {
      const source = adjustmentBase();
      made.push(source);
      const result = applyImageAdjustments(source, adjustments);
      made.push(result);
      setProcessedImageUrl(matToDataURL(result));
      setIsProcessing(false);
      latest.current.onAdjustmentsChange(adjustments);
    } catch {
      setIsProcessing(false);
    } finally {
      release(...made);
    }
  }, []);

  const isCurrent = (load: number) => load === generation.current;

  const finishLoad = (url: string) => {
    loading.current = false;
    original.current = url;
    setOriginalImageUrl(url);
    setProcessedImageUrl(url);
    setIsProcessing(false);
    replaceEnhanced(null);
    setIsAutoEnhanced(false);
    const pending = pendingAdjustments.current;
    pendingAdjustments.current = null;
    if (pending) applyAdjustments(pending);
  };

  const fail = (
    load: number,
    attempt: number,
    text: string,
    final: string,
    decode: boolean,
  ) => {
    if (isFinalText(text) || attempt >= LAST_ATTEMPT) {
      loading.current = false;
      setIsProcessing(false);
      if (isFinalText(text)) latest.current.onError(text, "invalid");
      else latest.current.onError(final, "load");
      return;
    }
    retryTimer.current = setTimeout(
      () => {
        retryTimer.current = null;
        void runAttempt(load, attempt + 1, decode);
      },
      RETRY_STEP_MS * (attempt + 1),
    );
  };

  const showLoaded = async (load: number, url: string, decode: boolean) => {
    if (decode) {
      const element = await loadImageElement(url);
      if (!isCurrent(load)) return;
      const mat = matFromImage(element);
      loadedImage.current = element;
      replaceDecoded(mat);
      planLater();
    } else {
      const element = await loadImageElement(url).catch(() => null);
      if (!isCurrent(load)) return;
      if (element) loadedImage.current = element;
    }
    finishLoad(url);
  };

  const runAttempt = async (load: number, attempt: number, decode: boolean) => {
    if (!isCurrent(load)) return;
    const {
      photo: target,
      selectedFrameSize: frame,
      selectedMatBoard: mat,
      selectedMatWidth: width,
    } = latest.current;
    if (!target) return;
    setIsProcessing(true);
    try {
      const result = await loadPreviewImage({
        photo: target,
        selectedFrameSize: frame,
        selectedMatBoard: mat,
        selectedMatWidth: width,
      });
      if (!isCurrent(load)) return;
      if (result.success) {
        await showLoaded(load, result.imageUrl || target.dataUrl || "", decode);
        return;
      }
      const text = result.error ?? "";
      fail(load, attempt, text, text || LOADER_FINAL, decode);
    } catch (error) {
      if (!isCurrent(load)) return;
      const message = messageOf(error);
      fail(load, attempt, message, thrownFinal(message), decode);
    }
  };

  useEffect(() => {
    let active = true;
    ensureImageLibraryLoaded().then(
      () => active && setImageLibraryReady(true),
      () => undefined,
    );
    return () => {
      active = false;
      generation.current += 1;
      if (retryTimer.current) clearTimeout(retryTimer.current);
      replaceDecoded(null);
      replaceEnhanced(null);
    };
  }, []);

  // The home page keeps whether the photo is auto-enhanced, so that the print is too.
  useEffect(() => {
    if (reportedEnhance.current === isAutoEnhanced) return;
    reportedEnhance.current = isAutoEnhanced;
    latest.current.onAutoEnhanceChange?.(isAutoEnhanced);
  }, [isAutoEnhanced]);

  const readyRef = useRef(isImageLibraryReady);
  readyRef.current = isImageLibraryReady;
  const startLoad = (target: EditorPhoto) => {
    remembered.current = { id: target.id, dataUrl: target.dataUrl };
    generation.current += 1;
    if (retryTimer.current) clearTimeout(retryTimer.current);
    loading.current = true;
    void runAttempt(generation.current, 0, readyRef.current);
  };

  useEffect(() => {
    if (!photo) return;
    const known = remembered.current;
    const changed =
      !known || known.id !== photo.id || known.dataUrl !== photo.dataUrl;
    if (!changed && !(isImageLibraryReady && !decoded.current)) return;
    startLoad(photo);
  }, [
    photo?.id,
    photo?.dataUrl,
    printSettings,
    selectedFrameSize,
    isImageLibraryReady,
  ]);

  const reloadForEnhancement = async (): Promise<boolean> => {
    const target = latest.current.photo;
    if (loadedImage.current || !target) return true;
    try {
      const element = await loadImageElement(
        processedUrl.current || target.dataUrl || "",
      );
      loadedImage.current = element;
      replaceDecoded(matFromImage(element));
      return true;
    } catch (error) {
      console.error("Auto Enhance: Failed to reload image:", error);
      setIsProcessing(false);
      latest.current.onError(
        "Failed to load image for enhancement. Please try again.",
        "enhancement",
      );
      return false;
    }
  };

  const processedUrl = useRef<string | null>(null);
  processedUrl.current = processedImageUrl;

  const autoEnhance = useCallback(async () => {
    setIsProcessing(true);
    if (!isImageLibraryAvailable()) {
      console.warn(
        "Auto Enhance: Image Library not ready, cannot enhance image",
      );
      setIsProcessing(false);
      return;
    }
    if (!(await reloadForEnhancement())) return;
    if (!loadedImage.current) {
      setIsProcessing(false);
      latest.current.onError(
        "No image available for enhancement. Please select a photo first.",
        "enhancement",
      );
      return;
    }
    const load = generation.current;
    const made: (Mat | null)[] = [];
    try {
      await afterPaint();
      // A newer load has replaced the picture this enhancement was to start from.
      if (!isCurrent(load)) return;
      if (!decoded.current) replaceDecoded(matFromImage(loadedImage.current));
      const source = decoded.current as Mat;
      // The canvas never shows more than the screen holds.
      const result = enhanceForScreen(
        requireImageLibrary(),
        source,
        screenLongSide(),
        DEFAULT_AUTO_ENHANCE_OPTIONS,
        planOf(source),
      );
      replaceEnhanced(result);
      const adjustments = lastAdjustments.current;
      const shown = adjustments
        ? applyImageAdjustments(result, adjustments)
        : result;
      if (shown !== result) made.push(shown);
      setProcessedImageUrl(matToDataURL(shown));
      setIsProcessing(false);
      setIsAutoEnhanced(true);
    } catch {
      if (!isCurrent(load)) return;
      replaceEnhanced(null);
      setIsProcessing(false);
      latest.current.onError(
        "Auto enhancement failed. Please try again or use manual adjustments.",
        "enhancement",
      );
    } finally {
      release(...made);
    }
  }, []);

  // The picture without Auto Enhance, with the user's adjustments as they are.
  const restoreAutoEnhance = useCallback(() => {
    if (!original.current) return;
    replaceEnhanced(null);
    setIsAutoEnhanced(false);
    const adjustments = lastAdjustments.current;
    if (adjustments) applyAdjustments(adjustments);
    else setProcessedImageUrl(original.current);
  }, [applyAdjustments]);

  // Back to the photo before any edit: no enhancement and no adjustments, loaded afresh. The
  // photo's data URL may well be the one shown (a photo never cropped), so the load rule alone
  // would keep the edited picture; a crop's reset brings a new data URL, which loads again.
  const resetEdits = useCallback(() => {
    const target = latest.current.photo;
    replaceEnhanced(null);
    lastAdjustments.current = null;
    pendingAdjustments.current = null;
    setIsAutoEnhanced(false);
    if (target) startLoad(target);
  }, []);

  // The picture the adjustments apply to, as an image URL: the enhanced picture while Auto
  // Enhance is on, else null (the photo's own picture).
  const adjustmentBaseUrl = useCallback((): string | null => {
    if (!enhanced.current) return null;
    enhancedUrl.current ??= matToDataURL(enhanced.current, "image/png");
    return enhancedUrl.current;
  }, []);

  return {
    isImageLibraryReady,
    isProcessing,
    processedImageUrl,
    originalImageUrl,
    isAutoEnhanced,
    applyAdjustments,
    autoEnhance,
    restoreAutoEnhance,
    resetEdits,
    adjustmentBaseUrl,
  };
}
