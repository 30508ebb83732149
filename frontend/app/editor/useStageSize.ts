// Keeps the stage's size and scale in step with the frame, the zoom, the turn, the paper and,
// while a photo is shown, the size of the content area.
import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type RefObject,
} from "react";
import {
  availableArea,
  BASE_PX_PER_MM,
  computeStageSize,
  DEFAULT_STAGE_SIZE,
  type StageInputs,
  type StageLayout,
} from "./stageGeometry";

export const RESIZE_DELAY_MS = 10;

function measureArea(area: HTMLElement | null): StageInputs["area"] {
  const measured = area
    ? { width: area.clientWidth, height: area.clientHeight }
    : null;
  return availableArea(measured, {
    width: window.innerWidth,
    height: window.innerHeight,
  });
}

export function useStageSize(
  inputs: Omit<StageInputs, "area">,
  hasPhoto: boolean,
  areaRef: RefObject<HTMLElement | null>,
): StageLayout {
  const [layout, setLayout] = useState<StageLayout>({
    stageSize: DEFAULT_STAGE_SIZE,
    pxPerMm: BASE_PX_PER_MM,
  });
  const latest = useRef(inputs);
  latest.current = inputs;

  const recompute = useCallback(() => {
    const area = measureArea(areaRef.current);
    setLayout(computeStageSize({ ...latest.current, area }));
  }, [areaRef]);

  const { frame } = inputs;
  useLayoutEffect(recompute, [
    recompute,
    frame == null,
    frame?.name,
    frame?.width_mm,
    frame?.height_mm,
    inputs.zoom,
    inputs.isLandscapeMode,
    inputs.orientation,
    inputs.paperWidthMm,
    inputs.paperHeightMm,
  ]);

  useEffect(() => {
    if (!hasPhoto) return;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const onResize = () => {
      clearTimeout(timer);
      timer = setTimeout(recompute, RESIZE_DELAY_MS);
    };
    window.addEventListener("resize", onResize);
    const area = areaRef.current;
    const observer =
      area && typeof ResizeObserver !== "undefined"
        ? new ResizeObserver(onResize)
        : null;
    if (area) observer?.observe(area);
    return () => {
      clearTimeout(timer);
      window.removeEventListener("resize", onResize);
      observer?.disconnect();
    };
  }, [hasPhoto, recompute, areaRef]);

  return layout;
}
