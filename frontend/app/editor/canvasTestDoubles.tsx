// Test doubles for the canvas: Konva, the image hook, image decoding, toasts and the child dialogs
// of another area, with helpers to render the canvas and finish its image loads.
import { act, render, screen } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, beforeEach, vi } from "vitest";
import { DEFAULT_FRAME_SIZE } from "../catalog/catalogOptions";
import {
  freshOperationState,
  type LibraryPhoto,
} from "../library/libraryPhoto";
import {
  DEFAULT_PRINT_SETTINGS,
  type PrintSettings,
} from "../print/printSettings";
import { CanvasArea, type CanvasAreaProps } from "./CanvasArea";

// Konva cannot draw in jsdom: the stage's nodes become elements that carry their props.
export const konva = { image: null as null | Record<string, any> };
vi.mock("react-konva", () => {
  const group = ({ children }: { children?: ReactNode }) => (
    <div>{children}</div>
  );
  return {
    Stage: ({ children, width, height, style }: Record<string, any>) => (
      <div
        data-testid="stage"
        data-width={width}
        data-height={height}
        style={style}
      >
        {children}
      </div>
    ),
    Layer: group,
    Group: group,
    Line: () => <div data-kind="line" />,
    Rect: ({ fill, stroke }: Record<string, string>) => (
      <div data-kind="rect" data-fill={fill ?? stroke} />
    ),
    Image: (props: Record<string, any>) => {
      konva.image = props;
      return (
        <div data-testid="photo" data-draggable={String(props.draggable)} />
      );
    },
  };
});

// The image hook's state, set by each test; its arguments as last passed.
export const hook = {
  state: {} as Record<string, any>,
  args: [] as any[],
};
vi.mock("../imaging/useImageProcessing", () => ({
  useImageProcessing: (...args: any[]) => {
    hook.args = args;
    return hook.state;
  },
}));

export const loads = [] as {
  url: string;
  resolve: (size: object) => void;
  reject: () => void;
}[];
vi.mock("../imaging/canvasImages", () => ({
  loadImageElement: (url: string) =>
    new Promise((resolve, reject) =>
      loads.push({ url, resolve, reject: () => reject(new Event("error")) }),
    ),
}));
vi.mock("./imageSources", () => ({
  getBestImageSource: (photo: LibraryPhoto) => photo?.thumbnailDataUrl || null,
}));

export const toast = { showError: vi.fn() };
vi.mock("../ui/toastContext", () => ({ useToast: () => toast }));

export const CROP = {
  x: 0,
  y: 0,
  width: 0.5,
  height: 1,
  rotate: 0,
  rotated: false,
};
vi.mock("./ImageCropModal", () => ({
  ImageCropModal: ({ isOpen, onCrop, isLandscapeMode }: Record<string, any>) =>
    isOpen ? (
      <div data-testid="crop-dialog" data-landscape={String(isLandscapeMode)}>
        <button onClick={() => onCrop("data:image/jpeg;base64,CROP", CROP)}>
          Apply crop
        </button>
      </div>
    ) : null,
}));
vi.mock("./AdjustmentsModal", () => ({
  AdjustmentsModal: ({ isOpen, onApply }: Record<string, any>) =>
    isOpen ? (
      <div data-testid="adjustments-dialog">
        <button
          onClick={() =>
            onApply({ brightness: 10, contrast: 5, saturation: -5 })
          }
        >
          Apply adjustments
        </button>
      </div>
    ) : null,
}));

export const PHOTO: LibraryPhoto = {
  id: "p1",
  name: "beach.jpg",
  dataUrl: "data:image/jpeg;base64,PHOTO",
  originalDataUrl: "",
  thumbnailDataUrl: "",
  operationState: freshOperationState(),
};
export const PAPER_FRAME = {
  name: "Print Preview",
  width_inches: 8.5,
  height_inches: 11,
  width_mm: 215.9,
  height_mm: 279.4,
  description: "Print preview based on paper size",
};

export function settings(
  overrides: Partial<PrintSettings> = {},
): PrintSettings {
  return { ...DEFAULT_PRINT_SETTINGS, ...overrides };
}

function baseProps(overrides: Partial<CanvasAreaProps>): CanvasAreaProps {
  return {
    selectedPhoto: PHOTO,
    printSettings: settings(),
    onImageAdjustmentsChange: vi.fn(),
    onImageCrop: vi.fn(),
    onImageReset: vi.fn(),
    selectedMatBoard: null,
    selectedMatWidth: null,
    selectedFrameSize: DEFAULT_FRAME_SIZE,
    originalFrameSize: DEFAULT_FRAME_SIZE,
    shouldResetCanvas: false,
    onCanvasResetComplete: vi.fn(),
    onViewportComputed: vi.fn(),
    onFrameTurnChange: vi.fn(),
    savedViewport: null,
    ...overrides,
  };
}

export function renderCanvas(overrides: Partial<CanvasAreaProps> = {}) {
  const props = baseProps(overrides);
  const view = render(<CanvasArea {...props} />);
  const rerender = (more: Partial<CanvasAreaProps>) => {
    Object.assign(props, more);
    view.rerender(<CanvasArea {...props} />);
  };
  return { props, rerender };
}

export async function finishLoad(index: number, width: number, height: number) {
  await act(async () => loads[index].resolve({ width, height }));
}

export const stage = () => screen.getByTestId("stage");
export const stageSides = () => [
  Number(stage().dataset.width),
  Number(stage().dataset.height),
];
export const button = (name: string) => screen.getByRole("button", { name });
export const flushReports = () => act(() => vi.advanceTimersByTime(0));
export const lastReport = (props: CanvasAreaProps) =>
  vi.mocked(props.onViewportComputed!).mock.lastCall?.[0];

function resetDoubles() {
  loads.length = 0;
  konva.image = null;
  toast.showError.mockReset();
  hook.state = {
    isImageLibraryReady: true,
    isProcessing: false,
    processedImageUrl: null,
    isAutoEnhanced: false,
    applyAdjustments: vi.fn(),
    autoEnhance: vi.fn(() => Promise.resolve()),
    restoreAutoEnhance: vi.fn(),
    resetEdits: vi.fn(),
    adjustmentBaseUrl: vi.fn(() => null),
  };
}

// Each test starts with fake timers, no loads and a ready, idle image hook.
export function installCanvasDoubles() {
  beforeEach(() => {
    vi.useFakeTimers();
    resetDoubles();
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });
}
