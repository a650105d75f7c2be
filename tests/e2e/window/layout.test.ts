// A few main screens in the real window, at its usual size and at its smallest, in the four
// languages, at rest and in the states a user opens on them, with an update offered by the update
// stand-in: the same geometric check and the same steps as the browser suite's, in the
// application's own engine and fonts. Screenshots are kept as `layoutShots` says.
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { layoutFaults } from "../browser/layoutFaults";
import { layoutFixture, layoutShots, LAYOUT_SCREENS, WINDOW_SIZES } from "../browser/layoutScreens";
import { performStep, resolveStep, showAddress, type Language } from "../browser/layoutSteps";
import { UpdateStandIn } from "../../stand-ins/update/server";
import { startApp, type App } from "./harness";
import { keepSession, localConfig, useStandIns } from "./standIns";
import { waitFor, type Session } from "./webdriver";

const EMAIL = "anna@example.ch";

function fixture() {
  const company = layoutFixture();
  const [tenant] = company.tenants;
  tenant.users = tenant.users.map((user) => (user.userId === "u-anna" ? { ...user, email: EMAIL } : user));
  return company;
}

const standIns = useStandIns(fixture());
const updates = new UpdateStandIn();
let app: App | undefined;

beforeAll(async () => {
  await updates.listen(Number(new URL(localConfig.updates_url).port));
  updates.offer({ version: "0.3.0", program: "#!/bin/sh\n" });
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
  await updates.close();
});

const shots = layoutShots("window");

const WINDOW_SCREENS = LAYOUT_SCREENS.filter((screen) =>
  ["home", "invoice-edit", "manual-entry", "bank", "reconcile", "contact-edit", "contact-import"].includes(screen.name),
);

const go = (session: Session, address: string) =>
  session.execute(`return (${showAddress.toString()})(arguments[0])`, [address]);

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
  await waitFor(
    "the side bar and the update banner",
    async () =>
      (await session.execute<boolean>(
        "return !!document.querySelector('[data-testid=side-bar]') && !!document.querySelector('[data-testid=update-banner]')",
      ))
        ? true
        : undefined,
    30_000,
  );
  // The home the window opens on has drawn what it reads before another screen is asked for.
  await settled(session);
}

/** The faults of the window as it stands, at both sizes, with a screenshot where `layoutShots` asks for one. */
async function faultsAtBothSizes(session: Session, shot: string): Promise<string[]> {
  const found: string[] = [];
  for (const size of WINDOW_SIZES) {
    await session.setWindowSize(size.width, size.height);
    await settled(session);
    const faults = await session.execute<{ kind: string; where: string; detail: string }[]>(
      `return (${layoutFaults.toString()})(arguments[0])`,
      [size],
    );
    const inner = await session.execute<string>("return innerWidth + 'x' + innerHeight");
    if (shots.all || faults.length > 0)
      writeFileSync(join(shots.folder, `${shot}-${size.width}x${size.height}.png`), await session.screenshot());
    found.push(
      ...faults.map(
        (fault) => `${size.width}x${size.height} (page ${inner}) ${fault.kind}: ${fault.where}: ${fault.detail}`,
      ),
    );
  }
  return found;
}

describe.each(["en", "fr", "de", "it"] as Language[])("the window in %s", (language) => {
  it("shows everything of its main screens at both window sizes, at rest and as a user fills them", async () => {
    const { session } = app!;
    await chooseLanguage(session, language);
    const found: string[] = [];
    for (const screen of WINDOW_SCREENS) {
      await go(session, screen.path);
      await settled(session);
      for (const button of screen.buttons ?? [])
        await session.execute(`return (${performStep.toString()})(arguments[0])`, [
          resolveStep({ click: button }, language),
        ]);
      found.push(
        ...(await faultsAtBothSizes(session, `${screen.name}-${language}`)).map((fault) => `${screen.name} ${fault}`),
      );
      for (const state of screen.states ?? []) {
        for (const step of state.steps) {
          await session.execute(`return (${performStep.toString()})(arguments[0])`, [resolveStep(step, language)]);
          await settled(session);
        }
        found.push(
          ...(await faultsAtBothSizes(session, `${screen.name}-${state.name}-${language}`)).map(
            (fault) => `${screen.name} ${state.name} ${fault}`,
          ),
        );
      }
    }
    expect(found).toEqual([]);
  }, 300_000);
});
