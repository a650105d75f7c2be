// The native save dialog over the real window: modal (the window takes no pointer input while it
// is open) and one at a time (a save the page asks for meanwhile opens once the first is closed).
// Input comes through the X server, as a user's mouse gives it.
import { afterEach, describe, expect, it } from "vitest";
import { startApp, type App } from "./harness";
import { waitFor, type Session } from "./webdriver";
import { clickAt, requestWindowClose, shownWindows, windowRect, type Rect } from "./xDisplay";

let app: App | undefined;
afterEach(async () => {
  await app?.close();
  app = undefined;
});

const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** A point of the main window that the dialog does not cover. */
function uncovered(main: Rect, dialog: Rect): { x: number; y: number } {
  const corners = [
    { x: main.x + 5, y: main.y + 5 },
    { x: main.x + main.width - 5, y: main.y + 5 },
    { x: main.x + 5, y: main.y + main.height - 5 },
    { x: main.x + main.width - 5, y: main.y + main.height - 5 },
  ];
  const inside = (point: { x: number; y: number }) =>
    point.x >= dialog.x &&
    point.x < dialog.x + dialog.width &&
    point.y >= dialog.y &&
    point.y < dialog.y + dialog.height;
  const free = corners.find((corner) => !inside(corner));
  if (!free) throw new Error("the dialog covers the whole window");
  return free;
}

const presses = (session: Session) => session.execute<number>("return window.__presses");
const saves = (session: Session) => session.execute<[string, unknown][]>("return window.__saves");

describe("the save dialog", () => {
  it("keeps the window from taking input and opens a second save only once the first is closed", async () => {
    app = await startApp();
    const { session } = app;
    const pid = app.pid();
    const [main] = await shownWindows(pid);
    await session.execute("window.__presses = 0; addEventListener('mousedown', () => window.__presses++, true);");
    // Requests are dispatched as their bodies arrive, so the second save is asked for only once the
    // first dialog shows: that is the case of a user starting a save while another is open.
    await session.execute(
      `window.__saves = [];
       window.__save = (name) => window.__VANTORIX_IPC__.invoke("save_file", new Uint8Array([37, 80, 68, 70]), { name })
         .then((saved) => window.__saves.push([name, saved]), (error) => window.__saves.push([name, String(error)]));
       window.__save("first.pdf");`,
    );
    const dialogsShown = async () => (await shownWindows(pid)).filter((window) => window !== main);
    const [first] = await waitFor("the first dialog", async () =>
      (await dialogsShown()).length ? dialogsShown() : undefined,
    );
    await session.execute(`window.__save("second.pdf");`);
    await pause(500);
    expect(await dialogsShown()).toEqual([first]);
    const point = uncovered(await windowRect(main), await windowRect(first));

    await clickAt(point.x, point.y);
    await pause(500);
    expect(await presses(session)).toBe(0);
    expect(await dialogsShown()).toEqual([first]);

    await requestWindowClose(first);
    await waitFor("the first save to answer", async () => ((await saves(session)).length === 1 ? true : undefined));
    expect(await saves(session)).toEqual([["first.pdf", false]]);
    const [second] = await waitFor("the second dialog", async () => {
      const shown = await dialogsShown();
      return shown.length === 1 && shown[0] !== first ? shown : undefined;
    });
    await clickAt(point.x, point.y);
    await pause(500);
    expect(await presses(session)).toBe(0);

    await requestWindowClose(second);
    await waitFor("the second save to answer", async () => ((await saves(session)).length === 2 ? true : undefined));
    expect(await saves(session)).toEqual([
      ["first.pdf", false],
      ["second.pdf", false],
    ]);
    // With no dialog open, the same click reaches the page.
    await waitFor("no dialog", async () => ((await dialogsShown()).length === 0 ? true : undefined));
    await clickAt(point.x, point.y);
    await waitFor("the click to reach the page", async () => ((await presses(session)) === 1 ? true : undefined));
  });
});
