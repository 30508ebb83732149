import type { KonvaEventObject } from "konva/lib/Node";
import {
  Group,
  Image as KonvaImage,
  Layer,
  Line,
  Rect,
  Stage,
} from "react-konva";
import { MAT_OUTLINE_PX, type MatShapes } from "./matShapes";
import type { Point, Rect as Box } from "./photoPlacement";
import { MARK_COLOR, type PreviewMarks } from "./previewMarks";
import type { Size } from "./stageGeometry";

export const STAGE_FADE_MS = 300;

export interface StagePhoto {
  image: HTMLImageElement;
  position: Point;
  size: Size;
  clip: Box | null;
  draggable: boolean;
  onMove: (position: Point) => void;
  onDrop: (position: Point) => Point;
}

interface CanvasStageProps {
  stageSize: Size;
  isHidden: boolean;
  photo: StagePhoto | null;
  mat: { color: string; shapes: MatShapes } | null;
  marks: PreviewMarks | null;
}

const nodePosition = (event: KonvaEventObject<DragEvent>): Point => ({
  x: event.target.x(),
  y: event.target.y(),
});

function PhotoLayer({ photo }: { photo: StagePhoto }) {
  const { clip } = photo;
  return (
    <Group
      clipX={clip?.x}
      clipY={clip?.y}
      clipWidth={clip?.width}
      clipHeight={clip?.height}
    >
      <KonvaImage
        image={photo.image}
        x={photo.position.x}
        y={photo.position.y}
        width={photo.size.width}
        height={photo.size.height}
        draggable={photo.draggable}
        onDragMove={(event) => photo.onMove(nodePosition(event))}
        onDragEnd={(event) =>
          event.target.position(photo.onDrop(nodePosition(event)))
        }
      />
    </Group>
  );
}

function MatLayer({ color, shapes }: { color: string; shapes: MatShapes }) {
  return (
    <>
      {shapes.bands.map((band, index) => (
        <Rect key={`band-${index}`} {...band} fill={color} listening={false} />
      ))}
      {shapes.opening && (
        <>
          <Rect
            {...shapes.opening.outline}
            stroke={color}
            strokeWidth={MAT_OUTLINE_PX}
            listening={false}
          />
          {shapes.opening.bevels.map((bevel, index) => (
            <Line
              key={`bevel-${index}`}
              points={bevel.points}
              fill={bevel.fill}
              closed
              listening={false}
            />
          ))}
        </>
      )}
    </>
  );
}

// The frame's ground (or the paper), the photo, and over them the mat or the frame's marks.
export function CanvasStage({
  stageSize,
  isHidden,
  photo,
  mat,
  marks,
}: CanvasStageProps) {
  return (
    <Stage
      width={stageSize.width}
      height={stageSize.height}
      style={{
        opacity: isHidden ? 0 : 1,
        transition: `opacity ${STAGE_FADE_MS}ms`,
      }}
    >
      <Layer listening={false}>
        <Rect x={0} y={0} {...stageSize} fill="#ffffff" />
      </Layer>
      <Layer>{photo && <PhotoLayer photo={photo} />}</Layer>
      <Layer listening={false}>
        {mat && <MatLayer {...mat} />}
        {marks?.bars.map((bar, index) => (
          <Rect key={`mark-${index}`} {...bar} fill={MARK_COLOR} />
        ))}
      </Layer>
    </Stage>
  );
}
