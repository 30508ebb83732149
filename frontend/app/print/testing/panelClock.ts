import { afterEach, beforeEach, vi } from "vitest";
import { installFakeShell } from "../../shell/testing/fakeShell";

let clock = Date.UTC(2026, 0, 1);

// Each test gets a fake shell and fake timers for the resolution query's delay, with a clock a
// minute on from the last test, so the page-wide record of the last query never reaches across.
export function setUpPanelTests() {
  let shell: ReturnType<typeof installFakeShell> | undefined;
  beforeEach(() => {
    vi.useFakeTimers();
    clock += 60_000;
    vi.setSystemTime(clock);
    shell = installFakeShell();
  });
  afterEach(() => {
    shell?.uninstall();
    vi.useRealTimers();
  });
  return {
    get fake() {
      return shell!.fake;
    },
  };
}
