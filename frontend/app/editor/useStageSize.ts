// Keeps the stage's size and scale in step with the frame, the zoom, the turn, the paper and,
// while a photo is shown, the size of the content area. The layout is worked out while
// rendering, so a placement never sees the stage of a frame turned otherwise than it now is.
import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useState,
  type RefObject,
} from "react";
import {
  availableArea,
  computeStageSize,
  type Size,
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

const sameSize = (a: Size, b: Size) =>
  a.width === b.width && a.height === b.height;

export function useStageSize(
  inputs: Omit<StageInputs, "area">,
  hasPhoto: boolean,
  areaRef: RefObject<HTMLElement | null>,
): StageLayout {
  const [area, setArea] = useState<Size>(() => measureArea(null));

  const measure = useCallback(() => {
    const measured = measureArea(areaRef.current);
    setArea((last) => (sameSize(last, measured) ? last : measured));
  }, [areaRef]);

  const { frame } = inputs;
  useLayoutEffect(measure, [
    measure,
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
      timer = setTimeout(measure, RESIZE_DELAY_MS);
    };
    window.addEventListener("resize", onResize);
    const element = areaRef.current;
    const observer =
      element && typeof ResizeObserver !== "undefined"
        ? new ResizeObserver(onResize)
        : null;
    if (element) observer?.observe(element);
    return () => {
      clearTimeout(timer);
      window.removeEventListener("resize", onResize);
      observer?.disconnect();
    };
  }, [hasPhoto, measure, areaRef]);

  return computeStageSize({ ...inputs, area });
}
