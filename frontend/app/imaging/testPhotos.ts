// Test support: real photographs that nobody on the project made (the example data of the
// opencv-doc package, installed by the test setup), decoded by ImageMagick, and the blurred and
// noisy copies the image-quality tests compare them with.
import { execFileSync } from "node:child_process";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { release, type CV, type Mat } from "./cv";
import { seededRandom } from "./testImages";

export const PHOTO_FOLDER = "/usr/share/doc/opencv-doc/examples/data";

// The photo as an RGBA Mat; the caller deletes it.
export function loadPhoto(cv: CV, name: string): Mat {
  const path = join(PHOTO_FOLDER, name);
  if (!existsSync(path))
    throw new Error(`${path} is missing: install opencv-doc (scripts/setup)`);
  const size = execFileSync("identify", ["-format", "%w %h", path], {
    encoding: "utf8",
  });
  const [width, height] = size.trim().split(" ").map(Number);
  const pixels = execFileSync("convert", [path, "-depth", "8", "rgba:-"], {
    maxBuffer: 4 * width * height + 1024,
  });
  if (pixels.length !== 4 * width * height)
    throw new Error(`${name}: ${pixels.length} bytes for ${width} × ${height}`);
  const mat = new cv.Mat(height, width, cv.CV_8UC4);
  mat.data.set(pixels);
  return mat;
}

// A new copy blurred with a Gaussian of the given sigma.
export function blurredCopy(cv: CV, photo: Mat, sigma: number): Mat {
  const blurred = new cv.Mat();
  cv.GaussianBlur(photo, blurred, new cv.Size(0, 0), sigma, sigma);
  return blurred;
}

// A new copy with normal noise of the given standard deviation added to each colour value, the
// same on every run.
export function noisyCopy(cv: CV, photo: Mat, sigma: number): Mat {
  const noisy = new cv.Mat();
  photo.copyTo(noisy);
  const random = seededRandom(11);
  const normal = () =>
    Math.sqrt(-2 * Math.log(1 - random())) * Math.cos(2 * Math.PI * random());
  const data = noisy.data;
  for (let i = 0; i < data.length; i++) {
    if (i % 4 === 3) continue;
    data[i] = Math.max(
      0,
      Math.min(255, Math.round(data[i] + sigma * normal())),
    );
  }
  return noisy;
}

export type PhotoVariant = "sharp" | "blurred" | "noisy";

// The photo as it is, blurred (sigma 3) or with strong noise (sigma 25); a new Mat.
export function photoVariant(cv: CV, photo: Mat, variant: PhotoVariant): Mat {
  if (variant === "blurred") return blurredCopy(cv, photo, 3);
  if (variant === "noisy") return noisyCopy(cv, photo, 25);
  const copy = new cv.Mat();
  photo.copyTo(copy);
  return copy;
}

export function withPhotoVariant<T>(
  cv: CV,
  name: string,
  variant: PhotoVariant,
  use: (image: Mat) => T,
): T {
  const photo = loadPhoto(cv, name);
  let image: Mat | null = null;
  try {
    image = photoVariant(cv, photo, variant);
    return use(image);
  } finally {
    release(photo, image);
  }
}
