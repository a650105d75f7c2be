// A few main screens in the real window, at its usual size and at its smallest, in the four
// languages: the same geometric check as the browser suite's, in the application's own engine
// and fonts. A screenshot of every screen is kept under build/layout-screens/window (or the
// folder in VANTORIX_SCREENS) to look at.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { layoutFaults } from "../browser/layoutFaults";
import { layoutFixture, LAYOUT_DRAFT, WINDOW_SIZES } from "../browser/layoutScreens";
import { startApp, type App } from "./harness";
import { keepSession, useStandIns } from "./standIns";
import { waitFor, type Session } from "./webdriver";

const EMAIL = "anna@example.ch";

function fixture() {
  const company = layoutFixture();
  const [tenant] = company.tenants;
  tenant.users = tenant.users.map((user) => (user.userId === "u-anna" ? { ...user, email: EMAIL } : user));
  return company;
}

const standIns = useStandIns(fixture());
let app: App | undefined;

beforeAll(async () => {
  app = await startApp({ prepare: (folder) => keepSession(folder, standIns.identity.issueRefreshToken(EMAIL)) });
  await waitFor("the side bar", async () => ((await app!.session.execute<boolean>("return !!document.querySelector('[data-testid=side-bar]')")) ? true : undefined), 30_000);
}, 90_000);

afterAll(async () => {
  await app?.close();
});

const screens = process.env.VANTORIX_SCREENS ?? fileURLToPath(new URL("../../../build/layout-screens/window", import.meta.url));
mkdirSync(screens, { recursive: true });

const WINDOW_SCREENS = [
  { name: "invoice-edit", path: `/billing/invoices/${LAYOUT_DRAFT}/edit` },
  { name: "manual-entry", path: "/accounting/journal/new" },
  { name: "bank", path: "/accounting/bank" },
  { name: "contact-edit", path: "/crm/contacts/c-2/edit" },
];

/** Goes to an address of the application as a link inside it would. */
const go = (session: Session, address: string) =>
  session.execute("history.pushState({ usr: null, key: 'test', idx: 1 }, '', arguments[0]); dispatchEvent(new PopStateEvent('popstate'));", [address]);

/** Until the screen has loaded what it asks for: no loading text, and the same page twice in a row. */
async function settled(session: Session): Promise<void> {
  let last = "";
  await waitFor("the screen to settle", async () => {
    const now = await session.execute<string>("return document.body.innerText");
    const done = now === last && !/Loading…|Chargement…|Laden…|Caricamento…/.test(now);
    last = now;
    return done ? true : undefined;
  });
}

async function chooseLanguage(session: Session, language: string): Promise<void> {
  await session.execute("localStorage.setItem('vantorix.language', arguments[0]); location.reload();", [language]);
  await waitFor("the side bar", async () => ((await session.execute<boolean>("return !!document.querySelector('[data-testid=side-bar]')")) ? true : undefined), 30_000);
}

describe.each(["en", "fr", "de", "it"])("the window in %s", (language) => {
  it("shows everything of its main screens at both window sizes", async () => {
    const { session } = app!;
    await chooseLanguage(session, language);
    const found: string[] = [];
    for (const screen of WINDOW_SCREENS) {
      await go(session, screen.path);
      for (const size of WINDOW_SIZES) {
        await session.setWindowSize(size.width, size.height);
        await settled(session);
        writeFileSync(join(screens, `${screen.name}-${language}-${size.width}x${size.height}.png`), await session.screenshot());
        const faults = await session.execute<{ kind: string; where: string; detail: string }[]>(`return (${layoutFaults.toString()})()`);
        const inner = await session.execute<string>("return innerWidth + 'x' + innerHeight");
        found.push(...faults.map((fault) => `${screen.name} ${size.width}x${size.height} (page ${inner}) ${fault.kind}: ${fault.where}: ${fault.detail}`));
      }
    }
    expect(found).toEqual([]);
  }, 180_000);
});
