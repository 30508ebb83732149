// The photo window of the editing canvas in millimetres of the frame, as the canvas reports it;
// a report without scale or offsets reads them as 0.
export interface PrintViewport {
  innerX_mm: number;
  innerY_mm: number;
  innerWidth_mm: number;
  innerHeight_mm: number;
  imageScale?: number;
  offsetX_mm?: number;
  offsetY_mm?: number;
}
