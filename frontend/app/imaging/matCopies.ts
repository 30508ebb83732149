// The two ways of handing a picture on. In this runtime `Mat.clone()` copies nothing: it is the
// binding layer's copy of the JavaScript handle, a second handle on the same pixels that share
// one count (the pixels go when the last handle is deleted). Write through either and both
// change. So a copy is asked for by name, and so is a handle that shares.
import type { Mat } from "./cv";

type DeepCopying = Mat & { mat_clone: () => Mat };

// A picture of its own: the pixels copied, continuous, also of a view into a larger image.
// For a picture that is written while its source is still used.
export function deepCopy(image: Mat): Mat {
  return (image as DeepCopying).mat_clone();
}

// A second handle on the very same pixels, at no cost in memory: for a picture handed on
// unchanged that nobody writes. Deleting one handle leaves the other usable; a handle on a
// view is still a view.
export function sharedHandle(image: Mat): Mat {
  return image.clone();
}
