// Deleting working images of the print composition without letting a failed delete end it.
import type { Mat } from "../imaging/cv";
import { replayLog } from "./composeLogger";

interface Deletable {
  delete?: () => void;
  isDeleted?: () => boolean;
}

export function safeDeleteMat(image: Mat | Deletable | null | undefined): void {
  const mat = image as Deletable | null | undefined;
  if (!mat || typeof mat.delete !== "function") return;
  try {
    if (mat.isDeleted?.()) return;
    mat.delete();
  } catch (error) {
    replayLog.warn("safeDeleteMat: Failed to delete Mat:", error);
  }
}

export type ImageTask = (image: Mat) => Mat | Promise<Mat>;

// Runs the tasks on an image it takes over: each task's input is deleted as soon as its result
// exists (a task may hand back its input when it has nothing to do), and on failure the image
// held at that moment is deleted too. The caller owns only the result.
export async function runTasks(image: Mat, tasks: ImageTask[]): Promise<Mat> {
  let current = image;
  try {
    for (const task of tasks) {
      const next = await task(current);
      if (next !== current) safeDeleteMat(current);
      current = next;
    }
    return current;
  } catch (error) {
    safeDeleteMat(current);
    throw error;
  }
}
