// TIFF pictures, which the web view does not decode: the first page of the file as 8-bit RGBA
// pixels (16-bit samples keep their high byte), transparency flattened onto white so that it
// never turns black in a JPEG.
import UTIF from "utif2";

export interface DecodedPixels {
  width: number;
  height: number;
  data: Uint8ClampedArray<ArrayBuffer>;
}

// "II*\0" and "MM\0*", the two byte orders' signatures, as the base64 text begins with them.
const TIFF_BASE64_STARTS = ["SUkqA", "TU0AK"];

export function isTiffDataUrl(url: string): boolean {
  if (!url.startsWith("data:")) return false;
  const comma = url.indexOf(",");
  if (comma < 0 || !url.slice(0, comma).endsWith(";base64")) return false;
  const start = url.slice(comma + 1, comma + 6);
  return TIFF_BASE64_STARTS.includes(start);
}

// Every partly transparent pixel as it looks on white paper, opaque.
export function flattenOntoWhite(rgba: Uint8ClampedArray): void {
  for (let i = 0; i < rgba.length; i += 4) {
    const alpha = rgba[i + 3];
    if (alpha === 255) continue;
    const white = 255 * (255 - alpha);
    for (let c = i; c < i + 3; c++) {
      rgba[c] = (rgba[c] * alpha + white) / 255;
    }
    rgba[i + 3] = 255;
  }
}

// The decoder throws strings as well as errors.
function decoderText(thrown: unknown): string {
  return thrown instanceof Error ? thrown.message : String(thrown);
}

export function decodeTiff(bytes: ArrayBuffer): DecodedPixels {
  try {
    const pages = UTIF.decode(bytes);
    const page = pages[0];
    if (!page) throw new Error("no image in the file");
    UTIF.decodeImage(bytes, page);
    if (!(page.width > 0) || !(page.height > 0))
      throw new Error("the image has no pixels");
    const rgba = UTIF.toRGBA8(page);
    const data = new Uint8ClampedArray(
      rgba.buffer as ArrayBuffer,
      0,
      page.width * page.height * 4,
    );
    flattenOntoWhite(data);
    return { width: page.width, height: page.height, data };
  } catch (thrown) {
    throw new Error(`Failed to decode TIFF image: ${decoderText(thrown)}`);
  }
}

export async function decodeTiffDataUrl(url: string): Promise<DecodedPixels> {
  const response = await fetch(url);
  return decodeTiff(await response.arrayBuffer());
}
