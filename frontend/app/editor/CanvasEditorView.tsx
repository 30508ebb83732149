import { useRef } from "react";
import { cx } from "../ui/classNames";
import { CanvasNotice, CanvasOverlay } from "./CanvasOverlay";
import { CanvasStage } from "./CanvasStage";
import type { ZoomChoice } from "./stageGeometry";
import type { CanvasScene } from "./useCanvasScene";
import { useViewPan } from "./useViewPan";

interface CanvasEditorViewProps {
  scene: CanvasScene;
  zoom: ZoomChoice;
  notice: string | null;
}

// The stage on its card in a view that, when zoomed beyond the area, scrolls and pans by hand.
export function CanvasEditorView({
  scene,
  zoom,
  notice,
}: CanvasEditorViewProps) {
  const viewRef = useRef<HTMLDivElement>(null);
  const stageRef = useRef<HTMLDivElement>(null);
  const isFit = zoom === "Fit";
  const { stageSize } = scene;
  const pan = useViewPan(viewRef, stageRef, !isFit, [
    scene.photo?.image,
    stageSize.width,
    stageSize.height,
  ]);
  // Auto Enhance leaves the photo in view: the toolbar shows that it is busy.
  const isBusy = scene.isHidden || scene.showLoadingOverlay;
  const hasOverlay = !scene.isImageLoaded || isBusy;

  return (
    <div
      ref={viewRef}
      data-testid="canvas-view"
      onMouseDown={pan.startViewPan}
      className={cx(
        "right-panel-scrollbar absolute inset-0 flex",
        isFit ? "overflow-hidden p-6" : "overflow-auto p-4",
        pan.isScrollable ? "cursor-grab" : "cursor-default",
      )}
    >
      <div
        className="relative m-auto shrink-0 bg-white shadow-lg"
        style={{ width: stageSize.width, height: stageSize.height }}
      >
        <div ref={stageRef}>
          <CanvasStage
            stageSize={stageSize}
            isHidden={scene.isHidden}
            photo={
              scene.photo && { ...scene.photo, draggable: !pan.isScrollable }
            }
            mat={scene.mat}
            marks={scene.marks}
          />
        </div>
        {hasOverlay && <CanvasOverlay isOpaque={isBusy} />}
        {notice && <CanvasNotice text={notice} />}
      </div>
    </div>
  );
}
