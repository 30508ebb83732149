import type { ReactNode } from "react";
import { vi } from "vitest";
import type { PrintSource } from "../../print/printComposition";
import type { PrintedPage } from "../../print/printedPage";
import type { PrinterInfo } from "../../print/printSettings";
import type { LibraryPhoto } from "../../library/libraryPhoto";
import { freshOperationState } from "../../library/libraryPhoto";

type Props = Record<string, any>;

// The latest props each panel and the canvas were given, so that a test can act as the
// component would.
export const latest: Record<"library" | "preview" | "print" | "canvas", Props> =
  { library: {}, preview: {}, print: {}, canvas: {} };

const standIn = (slot: keyof typeof latest) =>
  function StandIn(props: Props) {
    latest[slot] = props;
    return null;
  };

export const libraryPanelModule = { PhotoLibraryPanel: standIn("library") };
// The page's library has its own tests; here it only passes its children through.
export const libraryProviderModule = {
  LibraryProvider: ({ children }: { children: ReactNode }) => children,
  LibraryDropOverlay: () => null,
};
export const previewPanelModule = { PreviewPanel: standIn("preview") };
export const printerPanelModule = { PrinterSettingsPanel: standIn("print") };
export const canvasModule = { CanvasArea: standIn("canvas") };

const thumbnailOf = (path: string): Promise<string | null> =>
  Promise.resolve(`data:image/jpeg;base64,${path}`);

export const thumbnails = {
  getThumbnailFromFile: vi.fn(thumbnailOf),
  clearFileCache: vi.fn(),
};
export const thumbnailModule = { thumbnailCache: thumbnails };

const composedPage = (
  _source: PrintSource,
  ..._rest: unknown[]
): Promise<PrintedPage> => Promise.resolve("data:image/jpeg;base64,PAGE");

export const composition = vi.fn(composedPage);
export const compositionModule = {
  replayOperationsForPrintProfessional: composition,
};

export const printer = (name: string, is_default = false): PrinterInfo => ({
  name,
  status: "Ready",
  is_default,
  driver_name: "",
  port_name: "",
  location: "",
  comment: "",
});

export const libraryPhoto = (
  id: string,
  change: Partial<LibraryPhoto> = {},
): LibraryPhoto => ({
  id,
  name: `${id}.jpg`,
  dataUrl: "",
  originalDataUrl: "",
  thumbnailDataUrl: "",
  operationState: freshOperationState(),
  format: "jpeg",
  file_path: `/photos/${id}.jpg`,
  thumbnail_path: `/thumbs/${id}.jpg`,
  ...change,
});

export function resetStandIns() {
  for (const slot of Object.keys(latest) as (keyof typeof latest)[]) {
    latest[slot] = {};
  }
  thumbnails.getThumbnailFromFile.mockReset().mockImplementation(thumbnailOf);
  thumbnails.clearFileCache.mockReset();
  composition.mockReset().mockImplementation(composedPage);
}
