// The window's frame stays where it is, whatever a user scrolls: only the main column (and the
// panels with a scroll of their own) move. Real wheel turns through the X server, in the journal
// of the real company with its oldest entry of the year open: the list's last row, whose detail
// holds the visually hidden file input far below the window.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { realCompany } from "../../stand-ins/service/realCompany";
import { todayDate } from "../../stand-ins/service/resources/books";
import { startApp, type App } from "./harness";
import { go } from "./pageActions";
import { keepSession, useStandIns } from "./standIns";
import { waitFor, type Session } from "./webdriver";
import { shownWindows, WHEEL_UP, wheelAt, windowRect } from "./xDisplay";

const EMAIL = "anna@example.ch";
const company = realCompany(undefined, EMAIL);
type Entry = { id: string; number: number; date: string };
const thisYear = (company.tenants[0].records!.entries as Entry[]).filter((entry) =>
  entry.date.startsWith(todayDate().slice(0, 4)),
);
const oldestEntry = thisYear.sort((a, b) => a.date.localeCompare(b.date) || a.number - b.number)[0].id;

const standIns = useStandIns(company);
let app: App | undefined;

beforeAll(async () => {
  app = await startApp({ prepare: (folder) => keepSession(folder, standIns.identity.issueRefreshToken(EMAIL)) });
  await waitFor(
    "the side bar",
    async () =>
      (await app!.session.execute<boolean>("return !!document.querySelector('[data-testid=side-bar]')"))
        ? true
        : undefined,
    30_000,
  );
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
    await go(session, `/accounting/journal?open=${oldestEntry}`);
    await waitFor("the entry's detail", async () =>
      (await session.execute<boolean>("return !!document.querySelector('input[type=file]')")) ? true : undefined,
    );

    const column = await middleOf(session, "main-column");
    await wheelAt(column.x, column.y, 200);
    const atEnd = await waitFor("the journal scrolled to its end", async () => {
      const now = await scrolled(session);
      return now.end ? now : undefined;
    });
    expect(atEnd.column).toBeGreaterThan(0);
    expect(atEnd.page).toBe(0);

    const sideBar = await middleOf(session, "side-bar");
    await wheelAt(sideBar.x, sideBar.y, 50);
    // Turns are handled in the order they were sent: once the column moves back up, those over the
    // side bar were (unless they moved the frame already).
    await wheelAt(column.x, column.y, 3, WHEEL_UP);
    const after = await waitFor("the turns over the side bar", async () => {
      const now = await scrolled(session);
      return now.page !== 0 || now.column < atEnd.column ? now : undefined;
    });
    expect(after.page).toBe(0);
  }, 60_000);
});
