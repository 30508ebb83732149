// What the page sees of a drag from the tests' drag source: the shell's drag-and-drop events,
// recorded in the page, and a hover that waits until the drop will be accepted.
import { moveInSteps, pressAndStartDrag } from "./drag_source.mjs";
import { waitFor } from "./harness.mjs";

// Records the shell's drag-and-drop events, and any drag event the document itself receives,
// in window.__drops; resolves once every listener is registered with the shell.
export function recordDrops(driver) {
  return driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    const log = (window.__drops = { shell: [], page: [] });
    for (const type of ["dragenter", "dragover", "dragleave", "drop"])
      document.addEventListener(type, () => log.page.push(type), true);
    const record = ({ event, payload }) => log.shell.push({ event, payload });
    const { dragDrop } = window.__velmora;
    Promise.all([dragDrop.onEnter(record), dragDrop.onOver(record),
                 dragDrop.onLeave(record), dragDrop.onDrop(record)])
      .then(() => done(location.href), (error) => done("listen failed: " + error));`);
}

export const drops = (driver) => driver.executeScript("return window.__drops");
export const names = (log) => log.shell.map((entry) => entry.event);

// Waits until the page has recorded `count` events named `event`; the failure shows the log.
export async function waitForEvent(driver, event, count = 1) {
  let log;
  try {
    return await waitFor(`${count} "${event}" event(s)`, async () => {
      log = await drops(driver);
      return log.shell.filter((e) => e.event === event).length >= count && log;
    });
  } catch (error) {
    error.message += `; the page saw ${JSON.stringify(log)}`;
    throw error;
  }
}

// With a drag from the source under way, brings the pointer onto `target` and waits until the
// page has seen the drag over it twice: the second position message leaves the source only once
// the target's answer to the first has reached it, so the source knows its drop is accepted.
export async function hoverOver(x, driver, source, target) {
  await pressAndStartDrag(x, source);
  const from = [source.centre[0] + 20, source.centre[1]];
  await moveInSteps(x, from, target);
  await waitForEvent(driver, "drag-over");
  const seen = (await drops(driver)).shell.length;
  await moveInSteps(x, target, [target[0] + 10, target[1] + 10], 2);
  await waitFor("a second drag-over", async () => {
    const log = await drops(driver);
    return log.shell.length > seen && log.shell.at(-1).event === "drag-over";
  });
}
