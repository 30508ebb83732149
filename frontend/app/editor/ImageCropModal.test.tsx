import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  DEFAULT_FRAME_SIZES,
  DEFAULT_MAT_BOARDS,
  type FrameSizeOption,
} from "../catalog/catalogOptions";
import type { PreviewResult } from "../imaging/previewLoader";
import {
  freshOperationState,
  type LibraryPhoto,
} from "../library/libraryPhoto";
import { DEFAULT_PRINT_SETTINGS } from "../print/printSettings";
import { ImageCropModal, type ImageCropModalProps } from "./ImageCropModal";
import { recordCanvas, sizedImage, type RecordedCanvas } from "./testCanvas";

// Each request to the preview image loader waits until the test answers it.
const loader = vi.hoisted(() => ({
  requests: [] as {
    request: Record<string, unknown>;
    answer: (result: PreviewResult) => void;
  }[],
}));
vi.mock("../imaging/previewLoader", () => ({
  loadPreviewImage: (request: Record<string, unknown>) =>
    new Promise<PreviewResult>((answer) =>
      loader.requests.push({ request, answer }),
    ),
}));

const EDITED = "data:image/jpeg;base64,EDITED";
const THUMB = "data:image/jpeg;base64,THUMB";
const CROPPED = "data:image/jpeg;base64,CROPPED";
const FRAME_8X10 = DEFAULT_FRAME_SIZES[2];
const FRAME_5X7 = DEFAULT_FRAME_SIZES[1];
const LETTER_PREVIEW: FrameSizeOption = {
  name: "Print Preview",
  width_inches: 8.5,
  height_inches: 11,
  width_mm: 215.9,
  height_mm: 279.4,
  description: "",
};

const photoWith = (dataUrl: string, thumbnailDataUrl = ""): LibraryPhoto => ({
  id: "photo-1",
  name: "beach.jpg",
  dataUrl,
  originalDataUrl: "",
  thumbnailDataUrl,
  operationState: freshOperationState(),
  thumbnail_path: "/thumbs/photo-1.jpg",
});

function propsWith(
  overrides: Partial<ImageCropModalProps> = {},
): ImageCropModalProps {
  return {
    photo: photoWith(EDITED),
    isOpen: true,
    onClose: vi.fn(),
    onCrop: vi.fn(),
    printSettings: { ...DEFAULT_PRINT_SETTINGS },
    selectedFrameSize: FRAME_8X10,
    selectedMatBoard: null,
    selectedMatWidth: null,
    ...overrides,
  };
}

const picture = () =>
  screen.queryByAltText("Crop me") as HTMLImageElement | null;
const applyButton = () => screen.getByRole("button", { name: "Apply" });
const activePresets = () =>
  screen
    .getAllByRole("button")
    .filter(
      (button) =>
        button.className.includes("bg-apple-blue") &&
        button.textContent !== "Apply",
    )
    .map((button) => button.textContent);

async function answer(index: number, result: PreviewResult) {
  await act(async () => loader.requests[index].answer(result));
}

// The picture is 2000 × 1250 px, laid out at 400 × 250 px: five picture pixels per laid-out one.
function loadPicture(natural = [2000, 1250], laidOut = [400, 250]) {
  const image = picture()!;
  sizedImage(image, natural[0], natural[1], laidOut[0], laidOut[1]);
  fireEvent.load(image);
}

let canvas: RecordedCanvas;
beforeEach(() => {
  loader.requests = [];
  canvas = recordCanvas(CROPPED);
  vi.stubGlobal("devicePixelRatio", 1);
  vi.spyOn(console, "error").mockImplementation(() => undefined);
});
afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe("ImageCropModal", () => {
  it("renders nothing while closed and asks the loader nothing", () => {
    render(<ImageCropModal {...propsWith({ isOpen: false })} />);
    expect(screen.queryByText("Crop Image")).toBeNull();
    expect(loader.requests).toHaveLength(0);
  });

  it("shows the title, the presets, the controls and a disabled Apply", () => {
    render(<ImageCropModal {...propsWith()} />);
    expect(screen.getByText("Crop Image")).toBeInTheDocument();
    for (const label of [
      "Free",
      "1:1",
      "4x6",
      "5x7",
      "8x10",
      "8.5x11",
      "11x14",
      "16x20",
      "Cancel",
    ]) {
      expect(screen.getByRole("button", { name: label })).toBeInTheDocument();
    }
    expect(screen.getByRole("button", { name: "Rotate" })).toHaveAttribute(
      "title",
      "Toggle orientation",
    );
    expect(screen.getByLabelText("Scale:")).toHaveAttribute("min", "0.5");
    expect(screen.getByText("1.0")).toBeInTheDocument();
    expect(screen.getByLabelText("Rotate:")).toHaveAttribute("max", "180");
    expect(screen.getByText("0°")).toBeInTheDocument();
    expect(applyButton()).toBeDisabled();
  });

  it.each([
    ["an 8 × 10 in frame", FRAME_8X10, false, ["8x10"], "16x20"],
    ["an 8 × 10 in frame shown turned", FRAME_8X10, true, ["10x8"], "20x16"],
    ["the print preview", LETTER_PREVIEW, false, [], "16x20"],
    ["no frame", null, false, ["Free"], "16x20"],
  ])(
    "highlights the preset of %s",
    (_case, frame, isLandscapeMode, active, lastSize) => {
      render(
        <ImageCropModal
          {...propsWith({ selectedFrameSize: frame, isLandscapeMode })}
        />,
      );
      expect(activePresets()).toEqual(active);
      expect(
        screen.getByRole("button", { name: lastSize }),
      ).toBeInTheDocument();
    },
  );
});

describe("the picture shown", () => {
  it("asks the loader with the frame, the board and no mat width for 0", () => {
    const board = DEFAULT_MAT_BOARDS[0];
    const photo = photoWith(EDITED);
    render(
      <ImageCropModal
        {...propsWith({ photo, selectedMatBoard: board, selectedMatWidth: 0 })}
      />,
    );
    expect(loader.requests.map((r) => r.request)).toEqual([
      {
        photo,
        selectedFrameSize: FRAME_8X10,
        selectedMatBoard: board,
        selectedMatWidth: null,
      },
    ]);
  });

  it.each([
    [
      "the loader's picture",
      photoWith(""),
      { success: true, imageUrl: THUMB },
      THUMB,
    ],
    [
      "the photo's picture when the loader fails",
      photoWith(EDITED),
      {
        success: false,
        error: "Mat Width is too large for the selected Frame Size",
      },
      EDITED,
    ],
    [
      "the thumbnail data URL when the loader fails without a picture",
      photoWith("", THUMB),
      { success: false, error: "No valid image data available" },
      THUMB,
    ],
  ])("shows %s", async (_case, photo, result, shown) => {
    render(<ImageCropModal {...propsWith({ photo })} />);
    await answer(0, result);
    expect(picture()).toHaveAttribute("src", shown);
    expect(
      screen.queryByText("Mat Width is too large for the selected Frame Size"),
    ).toBeNull();
  });

  it("shows the photo's best picture until the loader answers", () => {
    render(<ImageCropModal {...propsWith({ photo: photoWith("", THUMB) })} />);
    expect(picture()).toHaveAttribute("src", THUMB);
  });

  it("stands in a box without any picture and keeps Apply disabled", async () => {
    render(<ImageCropModal {...propsWith({ photo: photoWith("") })} />);
    await answer(0, { success: false, error: "No valid image data available" });
    expect(picture()).toBeNull();
    expect(screen.getByText("No image available")).toBeInTheDocument();
    expect(screen.getByText("Please select a valid image")).toBeInTheDocument();
    expect(applyButton()).toBeDisabled();
  });

  it("drops an answer that arrives after the dialog closed", async () => {
    const props = propsWith({ photo: photoWith(EDITED) });
    const { rerender } = render(<ImageCropModal {...props} />);
    rerender(<ImageCropModal {...props} isOpen={false} />);
    rerender(<ImageCropModal {...props} />);
    await answer(0, { success: true, imageUrl: THUMB });
    expect(picture()).toHaveAttribute("src", EDITED);
    await answer(1, { success: true, imageUrl: CROPPED });
    expect(picture()).toHaveAttribute("src", CROPPED);
  });

  it("reports a picture that cannot be decoded and makes no selection", () => {
    render(<ImageCropModal {...propsWith()} />);
    fireEvent.error(picture()!);
    expect(console.error).toHaveBeenCalledWith(
      "ImageCropModal: Image load error",
      expect.anything(),
    );
    expect(console.error).toHaveBeenCalledWith(
      "ImageCropModal: Failed to load image src:",
      EDITED,
    );
    expect(applyButton()).toBeDisabled();
  });
});

describe("applying a crop", () => {
  function openAndLoad(overrides: Partial<ImageCropModalProps> = {}) {
    const props = propsWith(overrides);
    const view = render(<ImageCropModal {...props} />);
    loadPicture();
    return { ...view, props };
  }

  const applied = (props: ImageCropModalProps) =>
    (props.onCrop as ReturnType<typeof vi.fn>).mock.calls;

  it("hands on the JPEG of the frame-shaped initial selection and its CropRect, then closes", () => {
    const { props } = openAndLoad();
    fireEvent.click(applyButton());
    // 8 × 10 on 400 × 250: 200 × 250 px at (100, 0), that is 1000 × 1250 picture pixels.
    expect(applied(props)).toEqual([
      [
        CROPPED,
        { x: 0.25, y: 0, width: 0.5, height: 1, rotate: 0, rotated: false },
      ],
    ]);
    expect(canvas.encodings.at(-1)).toEqual({
      type: "image/jpeg",
      quality: 0.9,
      width: 1000,
      height: 1250,
    });
    expect(props.onClose).toHaveBeenCalledTimes(1);
  });

  it("encodes the region at the screen's pixel ratio", () => {
    vi.stubGlobal("devicePixelRatio", 1.5);
    const { props } = openAndLoad({ selectedFrameSize: null });
    fireEvent.click(applyButton());
    // Free on 400 × 250: 360 × 225 px at (20, 12.5), 1800 × 1125 picture pixels.
    expect(applied(props)[0][1]).toMatchObject({ rotate: 0, rotated: true });
    for (const [key, value] of Object.entries({
      x: 0.05,
      y: 0.05,
      width: 0.9,
      height: 0.9,
    }))
      expect(applied(props)[0][1][key], key).toBeCloseTo(value, 9);
    expect(canvas.encodings.at(-1)).toMatchObject({
      width: 2700,
      height: 1687,
    });
  });

  // On the 400 × 250 layout of the 8 × 10 in frame's initial selection, 200 × 250 px at (100, 0).
  it.each([
    [
      "Free keeps the selection",
      ["Free"],
      { x: 0.25, y: 0, width: 0.5, height: 1, rotated: false },
      ["Free"],
    ],
    [
      "1:1: 250 × 250 at (75, 0)",
      ["1:1"],
      { x: 0.1875, y: 0, width: 0.625, height: 1, rotated: false },
      ["1:1"],
    ],
    [
      "5x7: 178.57 × 250 at (110.71, 0)",
      ["5x7"],
      { x: 0.276786, y: 0, width: 0.446429, height: 1, rotated: false },
      ["5x7"],
    ],
    [
      "5x7 then the toggle: the frame's 10x8, 312.5 × 250 at (43.75, 0)",
      ["5x7", "Rotate"],
      { x: 0.109375, y: 0, width: 0.78125, height: 1, rotated: true },
      ["10x8"],
    ],
    [
      "4x6 then the toggle twice: the frame's 8x10 again",
      ["4x6", "Rotate", "Rotate"],
      { x: 0.25, y: 0, width: 0.5, height: 1, rotated: false },
      ["8x10"],
    ],
  ])("%s", (_case, clicks, rect, active) => {
    const { props } = openAndLoad();
    for (const name of clicks)
      fireEvent.click(screen.getByRole("button", { name }));
    expect(activePresets()).toEqual(active);
    fireEvent.click(applyButton());
    const [, cropRect] = applied(props)[0];
    for (const key of ["x", "y", "width", "height"] as const)
      expect(cropRect[key]).toBeCloseTo(rect[key], 5);
    expect(cropRect.rotated).toBe(rect.rotated);
  });

  it("turns the preset labels with the orientation toggle", () => {
    openAndLoad({ selectedFrameSize: FRAME_5X7 });
    fireEvent.click(screen.getByRole("button", { name: "Rotate" }));
    expect(activePresets()).toEqual(["7x5"]);
    expect(screen.getByRole("button", { name: "Rotate" })).toHaveClass(
      "bg-green-500",
    );
    expect(screen.queryByRole("button", { name: "5x7" })).toBeNull();
  });

  // The frame-shaped selection, 200 × 250 px in the middle of the 400 × 250 layout, over the
  // picture as shown: the result has the selection's shape and covers what it covers.
  it.each([
    [
      "a quarter turn back",
      { Rotate: "-90" },
      { x: 0.25, y: 0, width: 0.5, height: 1, rotate: -90, rotated: false },
      [1000, 1250],
    ],
    [
      "twice the scale: half the picture's region",
      { Scale: "2" },
      {
        x: 0.375,
        y: 0.25,
        width: 0.25,
        height: 0.5,
        rotate: 0,
        rotated: false,
      },
      [500, 625],
    ],
  ])(
    "cuts what the selection covers under %s",
    (_case, controls, rect, size) => {
      const { props } = openAndLoad();
      for (const [label, value] of Object.entries(controls))
        fireEvent.change(screen.getByLabelText(`${label}:`), {
          target: { value },
        });
      fireEvent.click(applyButton());
      const cropRect = applied(props)[0][1];
      for (const [key, value] of Object.entries(rect))
        expect(cropRect[key], key).toBeCloseTo(value as number, 9);
      expect(canvas.encodings.at(-1)).toMatchObject({
        width: size[0],
        height: size[1],
      });
    },
  );

  it("starts over when the print settings change while open", () => {
    const { props, rerender } = openAndLoad();
    fireEvent.change(screen.getByLabelText("Scale:"), {
      target: { value: "1.5" },
    });
    fireEvent.change(screen.getByLabelText("Rotate:"), {
      target: { value: "45" },
    });
    fireEvent.click(screen.getByRole("button", { name: "4x6" }));
    canvas.calls.length = 0;
    rerender(
      <ImageCropModal {...props} printSettings={{ ...props.printSettings }} />,
    );
    expect(canvas.calls[0]?.[0]).toBe("clearRect");
    expect(screen.getByText("1.0")).toBeInTheDocument();
    expect(screen.getByText("0°")).toBeInTheDocument();
    expect(activePresets()).toEqual(["8x10"]);
    // The frame's aspect returns, so its centred selection is made anew.
    fireEvent.click(applyButton());
    expect(applied(props)[0][1]).toEqual({
      x: 0.25,
      y: 0,
      width: 0.5,
      height: 1,
      rotate: 0,
      rotated: false,
    });
  });

  it("leaves no selection after a start over that keeps the aspect", () => {
    const { props, rerender } = openAndLoad();
    rerender(
      <ImageCropModal {...props} printSettings={{ ...props.printSettings }} />,
    );
    expect(applyButton()).toBeDisabled();
  });

  it.each([
    [
      "Cancel",
      () => fireEvent.click(screen.getByRole("button", { name: "Cancel" })),
    ],
    [
      "the close button",
      () => fireEvent.click(screen.getByRole("button", { name: "Close" })),
    ],
    ["Escape", () => fireEvent.keyDown(document, { key: "Escape" })],
  ])("closes without a result on %s", (_case, close) => {
    const { props } = openAndLoad();
    close();
    expect(props.onClose).toHaveBeenCalledTimes(1);
    expect(props.onCrop).not.toHaveBeenCalled();
  });

  it("cuts a second crop from the first one's result", async () => {
    const { props, rerender } = openAndLoad({ selectedFrameSize: null });
    fireEvent.click(applyButton());
    const first = applied(props)[0];
    rerender(<ImageCropModal {...props} isOpen={false} />);
    const cropped = {
      ...props.photo,
      dataUrl: first[0],
      operationState: { ...props.photo.operationState, cropRect: first[1] },
    };
    rerender(<ImageCropModal {...props} photo={cropped} />);
    expect(picture()).toHaveAttribute("src", CROPPED);
    loadPicture([1800, 1125], [400, 250]);
    fireEvent.click(screen.getByRole("button", { name: "1:1" }));
    fireEvent.click(applyButton());
    // A square on the 400 × 250 layout of the first result: 250 × 250 at (75, 0).
    expect(applied(props)[1][1]).toEqual({
      x: 0.1875,
      y: 0,
      width: 0.625,
      height: 1,
      rotate: 0,
      rotated: false,
    });
  });
});
