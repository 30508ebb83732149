import { describe, expect, it } from "vitest";
import {
  droppedFileName,
  extractDroppedPaths,
  hasAcceptedExtension,
  photoBaseName,
} from "./photoPaths";

describe("photo paths", () => {
  it.each([
    ["/home/ann/Pictures/a.JPG", "a.JPG", "a.JPG"],
    ["C:\\Users\\ann\\b.png", "b.png", "b.png"],
    ["C:\\mixed/dir\\c.gif", "c.gif", "c.gif"],
    ["/home/ann/", "unknown", "unknown.jpg"],
  ])("names %j %j (dropped: %j)", (path, base, dropped) => {
    expect(photoBaseName(path)).toBe(base);
    expect(droppedFileName(path)).toBe(dropped);
  });

  it.each([
    ["/a/b.JPG", true],
    ["/a/b.jpeg", true],
    ["/a/b.tif", true],
    ["/a/b.TIFF", true],
    ["/a/b.webp", true],
    ["/a/b.heic", false],
    ["/a/b.txt", false],
    ["/a/jpg", false],
    ["/a.jpg/b", false],
  ])("accepts %j: %s", (path, accepted) => {
    expect(hasAcceptedExtension(path)).toBe(accepted);
  });

  it.each([
    [
      "the shell's drop",
      { paths: ["/a.jpg"], position: { x: 1, y: 2 } },
      ["/a.jpg"],
    ],
    ["a list", ["/a.jpg", 3, "/b.png"], ["/a.jpg", "/b.png"]],
    [
      "files before paths",
      { files: ["/f.jpg"], paths: ["/p.jpg"] },
      ["/f.jpg"],
    ],
    ["file_paths", { file_paths: ["/q.jpg"] }, ["/q.jpg"]],
    [
      "loose texts",
      { one: "/x.jpg", two: 2, three: "/y.png" },
      ["/x.jpg", "/y.png"],
    ],
    ["nothing", null, []],
    ["a text", "/z.jpg", []],
  ])("finds the dropped paths in %s", (_, payload, paths) => {
    expect(extractDroppedPaths(payload)).toEqual(paths);
  });
});
