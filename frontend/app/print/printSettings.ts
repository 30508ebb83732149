// The print settings record handed to the back end with every print, plus the front end's own
// brightness compensation, which only the page composition reads.

export type PageOrientation = "Portrait" | "Landscape";

export interface PrintSettings {
  printer_name: string;
  paper_width_mm: number;
  paper_height_mm: number;
  photo_width_mm: number;
  photo_height_mm: number;
  border_mm: number;
  color_mode: string;
  orientation: PageOrientation;
  fit_mode: string;
  brightness: number;
  contrast: number;
  saturation: number;
  dpi: number;
  printer_icc_path?: string;
  printer_dpi_x?: number;
  printer_dpi_y?: number;
  print_brightness_compensation: number;
}

export const DEFAULT_PRINT_SETTINGS: Readonly<PrintSettings> = Object.freeze({
  printer_name: "",
  paper_width_mm: 215.9,
  paper_height_mm: 279.4,
  photo_width_mm: 127,
  photo_height_mm: 177.8,
  border_mm: 25.4,
  color_mode: "RGB",
  orientation: "Portrait",
  fit_mode: "Fill",
  brightness: 0,
  contrast: 0,
  saturation: 0,
  dpi: 300,
  print_brightness_compensation: 15,
});

export interface PrinterInfo {
  name: string;
  status: string;
  is_default: boolean;
  driver_name: string;
  port_name: string;
  location: string;
  comment: string;
}
