// The window's frame stays where it is, whatever a user scrolls: only the main column (and the
// panels with a scroll of their own) move. Real wheel turns through the X server, in the journal
// of the real company with an entry open, whose detail holds the visually hidden file input.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { realCompany, WAGES_ENTRY } from "../../stand-ins/service/realCompany";
import { startApp, type App } from "./harness";
import { go } from "./pageActions";
import { keepSession, useStandIns } from "./standIns";
import { waitFor, type Session } from "./webdriver";
import { shownWindows, WHEEL_DOWN, WHEEL_UP, wheelAt, windowRect } from "./xDisplay";

const EMAIL = "anna@example.ch";
const company = realCompany(undefined, EMAIL);
const wagesEntry = (company.tenants[0].records!.entries as { id: string; description: string }[]).find((entry) => entry.description === WAGES_ENTRY)!.id;

const standIns = useStandIns(company);
let app: App | undefined;

beforeAll(async () => {
  app = await startApp({ prepare: (folder) => keepSession(folder, standIns.identity.issueRefreshToken(EMAIL)) });
  await waitFor("the side bar", async () => ((await app!.session.execute<boolean>("return !!document.querySelector('[data-testid=side-bar]')")) ? true : undefined), 30_000);
}, 90_000);

afterAll(async () => {
  await app?.close();
});

/** Where on the screen the middle of the element of the test id is. */
async function middleOf(session: Session, testId: string): Promise<{ x: number; y: number }> {
  const box = await session.execute<{ x: number; y: number }>(
    "const r = document.querySelector(`[data-testid=${arguments[0]}]`).getBoundingClientRect(); return { x: r.x + r.width / 2, y: r.y + r.height / 2 };",
    [testId],
  );
  const [window] = await shownWindows(app!.pid());
  const origin = await windowRect(window);
  return { x: origin.x + box.x, y: origin.y + box.y };
}

const scrolled = (session: Session) =>
  session.execute<{ page: number; column: number; end: boolean }>(
    `const column = document.querySelector("[data-testid=main-column]");
     return { page: document.scrollingElement.scrollTop, column: column.scrollTop, end: column.scrollTop + column.clientHeight >= column.scrollHeight - 1 };`,
  );

describe("the window's frame", () => {
  it("stays in place while the wheel scrolls the journal with an entry open to its end, and over the side bar", async () => {
    const { session } = app!;
    await go(session, `/accounting/journal?open=${wagesEntry}`);
    await waitFor("the entry's detail", async () => ((await session.execute<boolean>("return !!document.querySelector('input[type=file]')")) ? true : undefined));

    await wheelAt(...Object.values(await middleOf(session, "main-column")) as [number, number], 200);
    const atEnd = await waitFor("the journal scrolled to its end", async () => {
      const now = await scrolled(session);
      return now.end ? now : undefined;
    });
    expect(atEnd.column).toBeGreaterThan(0);
    expect(atEnd.page).toBe(0);

    await wheelAt(...Object.values(await middleOf(session, "side-bar")) as [number, number], 50);
    await wheelAt(...Object.values(await middleOf(session, "side-bar")) as [number, number], 5, WHEEL_UP);
    await wheelAt(...Object.values(await middleOf(session, "side-bar")) as [number, number], 50, WHEEL_DOWN);
    // Wheel turns are handled in the web process after they are sent: until two frames have passed.
    await session.execute("return new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)))");
    expect((await scrolled(session)).page).toBe(0);
  }, 60_000);
});
