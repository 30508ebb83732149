// @vitest-environment node
import { afterEach, describe, expect, it, vi, type Mock } from "vitest";
import { createLogger } from "./composeLogger";
import { safeDeleteMat } from "./safeDeleteMat";

afterEach(() => vi.restoreAllMocks());

interface FakeMat {
  isDeleted: () => boolean;
  delete: Mock<() => void>;
}

function handle(deleted: boolean, remove = () => undefined): FakeMat {
  return { isDeleted: () => deleted, delete: vi.fn(remove) };
}

describe("safeDeleteMat", () => {
  it("deletes a Mat that is not yet deleted", () => {
    const mat = handle(false);
    safeDeleteMat(mat as never);
    expect(mat.delete).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["a deleted Mat", handle(true)],
    ["null", null],
    ["nothing", undefined],
    [
      "an object without a delete operation",
      { isDeleted: (): boolean => false },
    ],
  ])("leaves %s alone", (_name, value) => {
    expect(() => safeDeleteMat(value as never)).not.toThrow();
    if (value && "delete" in value) expect(value.delete).not.toHaveBeenCalled();
  });

  it("warns of a failed delete and goes on", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const failure = new Error("already freed");
    const mat = handle(false, (): undefined => {
      throw failure;
    });
    expect(() => safeDeleteMat(mat as never)).not.toThrow();
    expect(warn).toHaveBeenCalledWith(
      "[ReplayOps]",
      "safeDeleteMat: Failed to delete Mat:",
      failure,
    );
  });
});

describe("createLogger", () => {
  it("puts the tag in square brackets before warnings and errors", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const error = vi
      .spyOn(console, "error")
      .mockImplementation(() => undefined);
    const log = createLogger("Tag");
    log.warn("Careful:", 1);
    log.error("Broken:", 2);
    expect(warn).toHaveBeenCalledWith("[Tag]", "Careful:", 1);
    expect(error).toHaveBeenCalledWith("[Tag]", "Broken:", 2);
  });

  it("keeps the other levels quiet", () => {
    const spies = (
      ["log", "debug", "info", "time", "timeEnd", "group", "groupEnd"] as const
    ).map((level) =>
      vi.spyOn(console, level).mockImplementation(() => undefined),
    );
    const log = createLogger("Tag");
    log.debug("d");
    log.info("i");
    log.time("t");
    log.timeEnd("t");
    log.debugIf(true, "d");
    log.group("g");
    log.groupEnd();
    for (const spy of spies) expect(spy).not.toHaveBeenCalled();
  });
});
