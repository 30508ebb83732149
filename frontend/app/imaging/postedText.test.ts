import { afterEach, describe, expect, it, vi } from "vitest";
import { postText } from "./postedText";

afterEach(() => vi.unstubAllGlobals());

describe("a text posted to the application", () => {
  it("is posted under a new name, which it resolves with once the application holds it", async () => {
    const fetched = vi.fn(async () => new Response(null, { status: 204 }));
    vi.stubGlobal("fetch", fetched);
    const name = await postText("/9j/PAGE");
    expect(name).toMatch(/^[0-9a-f-]{36}$/);
    expect(fetched).toHaveBeenCalledWith(`/call-text/${name}`, {
      method: "POST",
      body: "/9j/PAGE",
    });
    expect(await postText("/9j/PAGE")).not.toBe(name);
  });

  it.each([
    ["refuses it", async () => new Response(null, { status: 400 })],
    [
      "cannot be reached",
      async () => Promise.reject(new TypeError("Load failed")),
    ],
  ])("fails when the application %s", async (_case, answer) => {
    vi.stubGlobal("fetch", vi.fn(answer));
    await expect(postText("/9j/PAGE")).rejects.toThrow(
      "the application could not be reached",
    );
  });
});
