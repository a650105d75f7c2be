// The web view's own context menu in the real window, opened with the right mouse button through
// the X server. WebKit's menu on plain text is Back, Forward, Stop and Reload: none of it stays, so
// no menu shows; Copy stays on a selection and the editing items in a field. The shell's debug
// record names what it kept of each menu.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import { startApp, type App } from "./harness";
import { waitFor, type Session } from "./webdriver";
import { clickAt, ESCAPE_KEYCODE, pressKey, RIGHT_BUTTON, shownWindows, windowRect } from "./xDisplay";

let app: App | undefined;
afterEach(async () => {
  await app?.close();
  app = undefined;
});

/** The menus the shell was handed, in order, as its debug records name their kept items. */
function menus(app: App): string[] {
  const log = readFileSync(join(app.dataFolder, "logs", "Vantorix.log"), "utf8");
  return [...log.matchAll(/\] context menu: (.*)$/gm)].map((match) => match[1]);
}

/** Right-clicks the middle of the element that the script answers, on the screen. */
async function rightClick(app: App, session: Session, find: string): Promise<string> {
  const before = menus(app).length;
  const box = await session.execute<{ x: number; y: number }>(
    `const element = (() => { ${find} })(); const r = element.getBoundingClientRect(); return { x: r.x + r.width / 2, y: r.y + r.height / 2 };`,
  );
  const [main] = await shownWindows(app.pid());
  const origin = await windowRect(main);
  await clickAt(origin.x + box.x, origin.y + box.y, RIGHT_BUTTON);
  const shown = await waitFor("the context menu", async () => menus(app)[before]);
  if (shown !== "none shown") await pressKey(ESCAPE_KEYCODE);
  return shown;
}

const names = (menu: string) => menu.split(", ");

describe("the context menu", () => {
  it("offers no navigation on text, Copy on a selection and the editing items in a field", async () => {
    app = await startApp({ env: { VANTORIX_LOG: "debug" } });
    const { session } = app;
    await waitFor("the sign-in form", async () =>
      (await session.findElements("input[type=email]")).length ? true : undefined,
    );

    expect(await rightClick(app, session, "return document.querySelector('h1');")).toBe("none shown");

    const selection = await rightClick(
      app,
      session,
      "const h1 = document.querySelector('h1'); getSelection().selectAllChildren(h1); return h1;",
    );
    expect(names(selection)).toEqual(["copy"]);

    const field = await rightClick(
      app,
      session,
      "const input = document.querySelector('input[type=email]'); input.focus(); return input;",
    );
    expect(names(field)).toEqual(expect.arrayContaining(["cut", "copy", "paste", "select all"]));
  });
});
