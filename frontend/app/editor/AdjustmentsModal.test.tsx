import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { PreviewResult } from "../imaging/previewLoader";
import {
  freshOperationState,
  type LibraryPhoto,
} from "../library/libraryPhoto";
import { DEFAULT_PRINT_SETTINGS } from "../print/printSettings";
import {
  AdjustmentsModal,
  type AdjustmentsModalProps,
} from "./AdjustmentsModal";

// Stand-ins for the image engine: Mats are labels of what they hold, encodings are "jpeg(label)".
const engine = vi.hoisted(() => ({
  requests: [] as {
    request: Record<string, unknown>;
    answer: (r: PreviewResult) => void;
  }[],
  decodes: [] as { url: string; done: (ok: boolean) => void }[],
  available: true,
  mats: [] as { label: string; deleted: boolean }[],
  thumbnail: null as string | null,
}));

function fakeMat(label: string) {
  const mat = {
    label,
    deleted: false,
    delete: () => (mat.deleted = true),
    isDeleted: () => mat.deleted,
  };
  engine.mats.push(mat);
  return mat;
}
type FakeMat = ReturnType<typeof fakeMat>;

vi.mock("../imaging/previewLoader", () => ({
  loadPreviewImage: (request: Record<string, unknown>) =>
    new Promise<PreviewResult>((answer) =>
      engine.requests.push({ request, answer }),
    ),
}));
vi.mock("../imaging/imageLibrary", () => ({
  isImageLibraryAvailable: () => engine.available,
}));
vi.mock("../imaging/canvasImages", () => ({
  loadImageElement: (url: string) =>
    new Promise((resolve, reject) =>
      engine.decodes.push({
        url,
        done: (ok) =>
          ok ? resolve({ url }) : reject(new Error("decode failed")),
      }),
    ),
  matFromImage: (image: { url: string }) => fakeMat(image.url),
  matToDataURL: (mat: FakeMat) => `jpeg(${mat.label})`,
}));
vi.mock("../imaging/imageOperations", () => ({
  resizeToMaxSide: (mat: FakeMat, side: number) =>
    fakeMat(`${mat.label}@${side}`),
  applyImageAdjustments: (
    mat: FakeMat,
    a: { brightness: number; contrast: number; saturation: number },
  ) => fakeMat(`${mat.label} b${a.brightness} c${a.contrast} s${a.saturation}`),
}));
vi.mock("../library/thumbnailCache", () => ({
  thumbnailCache: { getThumbnailFromFile: async () => engine.thumbnail },
}));

const EDITED = "data:image/jpeg;base64,EDITED";
const THUMB = "data:image/jpeg;base64,THUMB";

function photoWith(
  dataUrl: string,
  adjustments = { brightness: 10, contrast: -20, saturation: 5 },
): LibraryPhoto {
  return {
    id: "photo-1",
    name: "beach.jpg",
    dataUrl,
    originalDataUrl: "",
    thumbnailDataUrl: "",
    operationState: { ...freshOperationState(), adjustments },
    thumbnail_path: "/thumbs/photo-1.jpg",
  };
}

function propsWith(
  overrides: Partial<AdjustmentsModalProps> = {},
): AdjustmentsModalProps {
  return {
    photo: photoWith(EDITED),
    isOpen: true,
    onClose: vi.fn(),
    onApply: vi.fn(),
    // The print settings hold other values than the photo; the photo's are the starting ones.
    printSettings: {
      ...DEFAULT_PRINT_SETTINGS,
      brightness: 40,
      contrast: 40,
      saturation: 40,
    },
    selectedFrameSize: null,
    selectedMatBoard: null,
    selectedMatWidth: null,
    ...overrides,
  };
}

const preview = () => screen.queryByAltText("Preview")?.getAttribute("src");
const slider = (label: string) => screen.getByLabelText(label);
const move = (label: string, value: string) =>
  fireEvent.change(slider(label), { target: { value } });
const button = (name: string) => screen.getByRole("button", { name });

async function answerLoader(
  result: PreviewResult = { success: true, imageUrl: EDITED },
  index = 0,
) {
  await act(async () => engine.requests[index].answer(result));
}
async function decode(ok = true, index = 0) {
  await act(async () => engine.decodes[index].done(ok));
}
async function openReady(overrides: Partial<AdjustmentsModalProps> = {}) {
  const props = propsWith(overrides);
  const view = render(<AdjustmentsModal {...props} />);
  await answerLoader();
  await decode();
  return { ...view, props };
}

beforeEach(() => {
  engine.requests = [];
  engine.decodes = [];
  engine.available = true;
  engine.mats = [];
  engine.thumbnail = null;
  vi.spyOn(console, "error").mockImplementation(() => undefined);
});
afterEach(() => vi.restoreAllMocks());

describe("AdjustmentsModal", () => {
  it.each([
    ["closed", { isOpen: false }],
    ["without a photo", { photo: null }],
  ])("renders nothing %s and prepares nothing", (_case, overrides) => {
    render(<AdjustmentsModal {...propsWith(overrides)} />);
    expect(screen.queryByText("Image Adjustments")).toBeNull();
    expect(engine.requests).toHaveLength(0);
  });

  it("opens with the photo's own values and their adjusted working copy", async () => {
    await openReady();
    for (const text of [
      "Image Adjustments",
      "Preview",
      "Adjustments",
      "Reset",
      "Apply",
    ]) {
      expect(screen.getByText(text)).toBeInTheDocument();
    }
    expect(
      [slider("Brightness"), slider("Contrast"), slider("Saturation")].map(
        (s) => (s as HTMLInputElement).value,
      ),
    ).toEqual(["10", "-20", "5"]);
    expect(screen.getByText("-20")).toBeInTheDocument();
    expect(slider("Brightness")).toHaveAttribute("min", "-100");
    expect(slider("Brightness")).toHaveAttribute("max", "100");
    expect(preview()).toBe(`jpeg(${EDITED}@1024 b10 c-20 s5)`);
  });

  it.each([
    ["the photo's picture", EDITED, EDITED],
    ["the placeholder without one", "", undefined],
  ])("shows %s while the working copy is prepared", (_case, dataUrl, shown) => {
    render(<AdjustmentsModal {...propsWith({ photo: photoWith(dataUrl) })} />);
    expect(preview()).toBe(shown);
    if (!shown)
      expect(screen.getByText("No preview available")).toBeInTheDocument();
  });

  it("previews on the canvas's base, Auto Enhance's picture, when it has one", async () => {
    const ENHANCED = "data:image/png;base64,ENHANCED";
    await openReady({ adjustmentBaseUrl: () => ENHANCED });
    expect(engine.decodes.map((d) => d.url)).toEqual([ENHANCED]);
    expect(preview()).toBe(`jpeg(${ENHANCED}@1024 b10 c-20 s5)`);
  });

  it("asks the loader with the frame, the board and the mat width", () => {
    const props = propsWith({ selectedMatWidth: 1 });
    render(<AdjustmentsModal {...props} />);
    expect(engine.requests.map((r) => r.request)).toEqual([
      {
        photo: props.photo,
        selectedFrameSize: null,
        selectedMatBoard: null,
        selectedMatWidth: 1,
      },
    ]);
  });

  it.each([
    ["the thumbnail from the cache", THUMB, THUMB],
    [
      "the loader's picture when the cache has none",
      null,
      "data:image/jpeg;base64,LOADER",
    ],
  ])(
    "decodes %s for a photo without a picture of its own",
    async (_case, cached, decoded) => {
      engine.thumbnail = cached;
      render(<AdjustmentsModal {...propsWith({ photo: photoWith("") })} />);
      await answerLoader({
        success: true,
        imageUrl: "data:image/jpeg;base64,LOADER",
      });
      expect(engine.decodes.map((d) => d.url)).toEqual([decoded]);
    },
  );
});

describe("the live preview", () => {
  it("follows every slider at once, each time from the unadjusted copy", async () => {
    await openReady();
    move("Brightness", "25");
    expect(preview()).toBe(`jpeg(${EDITED}@1024 b25 c-20 s5)`);
    move("Saturation", "-100");
    expect(preview()).toBe(`jpeg(${EDITED}@1024 b25 c-20 s-100)`);
    expect(screen.getByText("25")).toBeInTheDocument();
  });

  it("shows the working copy itself when every value is 0", async () => {
    await openReady({
      photo: photoWith(EDITED, { brightness: 0, contrast: 0, saturation: 0 }),
    });
    expect(preview()).toBe(`jpeg(${EDITED}@1024)`);
  });

  it("works without the image library: the sliders move, the preview stays the photo's", async () => {
    engine.available = false;
    const { props } = await openReady();
    move("Contrast", "30");
    expect(preview()).toBe(EDITED);
    fireEvent.click(button("Apply"));
    expect(props.onApply).toHaveBeenCalledWith({
      brightness: 10,
      contrast: 30,
      saturation: 5,
    });
  });

  it("reports the loader's failure and keeps the sliders working", async () => {
    const props = propsWith();
    render(<AdjustmentsModal {...props} />);
    await answerLoader({
      success: false,
      error: "Mat Width is too large for the selected Frame Size",
    });
    expect(console.error).toHaveBeenCalledWith(
      "AdjustmentsModal: Image loading failed:",
      "Mat Width is too large for the selected Frame Size",
    );
    expect(engine.decodes).toHaveLength(0);
    move("Brightness", "-40");
    expect((slider("Brightness") as HTMLInputElement).value).toBe("-40");
    expect(preview()).toBe(EDITED);
  });

  it("reports a picture that does not decode and shows the photo's picture", async () => {
    render(<AdjustmentsModal {...propsWith()} />);
    await answerLoader();
    await decode(false);
    expect(console.error).toHaveBeenCalledWith(
      "Failed to load image to Image Library:",
      expect.any(Error),
    );
    expect(preview()).toBe(EDITED);
  });
});

describe("Reset, Apply and closing", () => {
  it("ignores Reset while the working copy is prepared", () => {
    render(<AdjustmentsModal {...propsWith()} />);
    fireEvent.click(button("Reset"));
    expect((slider("Brightness") as HTMLInputElement).value).toBe("10");
  });

  it("sets the sliders to 0 and shows the unadjusted copy without applying", async () => {
    const { props } = await openReady();
    fireEvent.click(button("Reset"));
    expect(
      [slider("Brightness"), slider("Contrast"), slider("Saturation")].map(
        (s) => (s as HTMLInputElement).value,
      ),
    ).toEqual(["0", "0", "0"]);
    expect(preview()).toBe(`jpeg(${EDITED}@1024)`);
    expect(props.onApply).not.toHaveBeenCalled();
  });

  it("hands over the values, then closes; also while preparing", () => {
    const props = propsWith();
    const order: string[] = [];
    (props.onApply as ReturnType<typeof vi.fn>).mockImplementation(() =>
      order.push("apply"),
    );
    (props.onClose as ReturnType<typeof vi.fn>).mockImplementation(() =>
      order.push("close"),
    );
    render(<AdjustmentsModal {...props} />);
    move("Saturation", "60");
    fireEvent.click(button("Apply"));
    expect(props.onApply).toHaveBeenCalledWith({
      brightness: 10,
      contrast: -20,
      saturation: 60,
    });
    expect(order).toEqual(["apply", "close"]);
  });

  it.each([
    ["Escape", () => fireEvent.keyDown(document, { key: "Escape" })],
    ["the close button", () => fireEvent.click(button("Close"))],
  ])(
    "closes on %s without applying, and the next opening starts afresh",
    async (_case, close) => {
      const { props, rerender } = await openReady();
      move("Brightness", "90");
      close();
      expect(props.onClose).toHaveBeenCalledTimes(1);
      expect(props.onApply).not.toHaveBeenCalled();
      rerender(<AdjustmentsModal {...props} isOpen={false} />);
      rerender(<AdjustmentsModal {...props} />);
      expect((slider("Brightness") as HTMLInputElement).value).toBe("10");
      expect(engine.requests).toHaveLength(2);
    },
  );
});

describe("the working copy's Mats", () => {
  const live = () =>
    engine.mats.filter((mat) => !mat.deleted).map((mat) => mat.label);

  it("keeps only the decoded photo and its working copy between slider moves", async () => {
    await openReady();
    move("Brightness", "30");
    expect(live()).toEqual([EDITED, `${EDITED}@1024`]);
  });

  it("releases them when a new copy is prepared and when the dialog goes away", async () => {
    const { props, rerender, unmount } = await openReady();
    rerender(
      <AdjustmentsModal
        {...props}
        printSettings={{ ...props.printSettings }}
      />,
    );
    expect(live()).toEqual([]);
    await answerLoader({ success: true, imageUrl: EDITED }, 1);
    await decode(true, 1);
    expect(live()).toHaveLength(2);
    unmount();
    expect(live()).toEqual([]);
  });

  it("drops a preparation that a newer one overtook", async () => {
    const props = propsWith();
    const { rerender } = render(<AdjustmentsModal {...props} />);
    rerender(
      <AdjustmentsModal
        {...props}
        printSettings={{ ...props.printSettings }}
      />,
    );
    await answerLoader({ success: true, imageUrl: EDITED }, 1);
    await decode(true, 0);
    await answerLoader({ success: true, imageUrl: EDITED }, 0);
    await decode(true, 1);
    expect(live()).toHaveLength(2);
    expect(preview()).toBe(`jpeg(${EDITED}@1024 b10 c-20 s5)`);
  });
});
