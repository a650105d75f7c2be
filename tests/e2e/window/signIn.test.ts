// Signing in from the real window: the native sign-in against the identity-provider stand-in,
// the frame against the service stand-in, and the session kept across a restart.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import de from "../../../apps/desktop/ui/i18n/de.json";
import en from "../../../apps/desktop/ui/i18n/en.json";
import { DEMO_USER } from "../../stand-ins/identity/demo";
import { defaultUsers } from "../../stand-ins/identity/server";
import { demoCompany } from "../../stand-ins/service/demo";
import type { Fixture } from "../../stand-ins/service/store";
import { requestClose } from "./closeRequest";
import { invokeFromPage, startApp, type App } from "./harness";
import { keepSession, localConfig, useStandIns } from "./standIns";
import { waitFor, type Session } from "./webdriver";

/** The service's users for the identity stand-in's accounts, found by their e-mail. */
const fixture: Fixture = {
  tenants: [
    {
      id: "t-alpenblick",
      tenant: {
        name: "Alpenblick Schreinerei GmbH",
        country: "CH",
        currency: "CHF",
        modules: ["crm", "billing", "accounting"],
        defaultLanguage: "en",
      },
      logo: null,
      users: ["anna", "new", "mfa", "reset"].map((name) => ({
        userId: `u-${name}`,
        email: `${name}@example.ch`,
        givenName: name,
        groups: ["admin"],
        enabled: true,
      })),
    },
  ],
};

const standIns = useStandIns(fixture);
let app: App | undefined;

beforeEach(() => standIns.identity.reset());

afterEach(async () => {
  await app?.close();
  app = undefined;
});

async function element(session: Session, css: string): Promise<string> {
  return waitFor(css, () => session.findElement(css));
}

async function type(session: Session, css: string, text: string) {
  const field = await element(session, css);
  await session.clear(field);
  await session.sendKeys(field, text);
}

async function click(session: Session, css: string) {
  await session.click(await element(session, css));
}

async function typeNewPassword(session: Session, password: string) {
  const fields = await waitFor("the new-password fields", async () => {
    const found = await session.findElements("input[autocomplete=new-password]");
    return found.length === 2 ? found : undefined;
  });
  for (const field of fields) await session.sendKeys(field, password);
}

const submit = (session: Session) => click(session, "button[type=submit]");
const step = (session: Session, name: string) => element(session, `form[data-step=${name}]`);
const signedIn = (session: Session) => element(session, "[data-testid=side-bar]");

async function signIn(session: Session, email: string, password: string) {
  await step(session, "signIn");
  await type(session, "input[autocomplete=username]", email);
  await type(session, "input[autocomplete=current-password]", password);
  await submit(session);
}

async function alertText(session: Session): Promise<string> {
  return session.elementText(await element(session, "[role=alert]"));
}

/** Quits as the window's own close does, and waits for the clean exit. */
async function quit(running: App) {
  // The page goes with the window, so the script never answers.
  await invokeFromPage(running.session, "plugin:window|destroy").catch(() => undefined);
  expect(await running.exitCode()).toBe(0);
  await running.close(true);
}

describe("the language in the window", () => {
  // A language other than the start's is read from its catalogue only when it is chosen.
  it("switches every shown text at once when chosen, and starts in it after a restart", async () => {
    const token = standIns.identity.issueRefreshToken("anna@example.ch");
    const first = await startApp({ prepare: (folder) => keepSession(folder, token) });
    app = first;
    await click(first.session, '[data-testid=side-bar] a[href="/settings"]');
    await click(first.session, "select option[value=de]");
    const homeLink = '[data-testid=side-bar] a[href="/"]';
    expect(
      await waitFor("the German side bar", async () => {
        const text = await first.session.elementText(await element(first.session, homeLink));
        return text === de.layout.home ? text : undefined;
      }),
    ).toBe(de.layout.home);
    await quit(first);

    app = await startApp({ dataHome: first.dataHome });
    expect(await app.session.elementText(await element(app.session, homeLink))).toBe(de.layout.home);
  });
});

describe("signing in from the window", () => {
  it("signs in to the home route, stays signed in across a restart, and asks again after signing out", async () => {
    const first = await startApp();
    app = first;
    await signIn(first.session, "anna@example.ch", "Correct-horse-1");
    await signedIn(first.session);
    expect(await first.session.execute("return location.pathname")).toBe("/");
    await quit(first);

    app = await startApp({ dataHome: first.dataHome });
    await signedIn(app.session);
    expect(await app.session.findElements("form")).toEqual([]);
    await click(app.session, "[data-testid=side-bar] button");
    await step(app.session, "signIn");
    await quit(app);

    app = await startApp({ dataHome: first.dataHome });
    await step(app.session, "signIn");
    const email = await element(app.session, "input[autocomplete=username]");
    expect(
      await app.session.execute("return arguments[0].value", [{ "element-6066-11e4-a52e-4f735466cecf": email }]),
    ).toBe("anna@example.ch");
  });

  it("replaces the temporary password, then signs in", async () => {
    app = await startApp();
    await signIn(app.session, "new@example.ch", "Temporary-1");
    await step(app.session, "newPassword");
    await typeNewPassword(app.session, "Chosen-password-12");
    await submit(app.session);
    await signedIn(app.session);
  });

  it("asks for the one-time code and refuses a wrong one", async () => {
    app = await startApp();
    await signIn(app.session, "mfa@example.ch", "Correct-horse-2");
    await step(app.session, "mfa");
    await type(app.session, "input[autocomplete=one-time-code]", "000000");
    await submit(app.session);
    expect(await alertText(app.session)).toBe(en.login.errors.wrongCode);
    await type(app.session, "input[autocomplete=one-time-code]", "123 456");
    await submit(app.session);
    await signedIn(app.session);
  });

  it("shows a wrong password as its error key's text", async () => {
    app = await startApp();
    await signIn(app.session, "anna@example.ch", "not-the-password");
    expect(await alertText(app.session)).toBe(en.login.errors.wrongCredentials);
  });

  it("resets a forgotten password with the e-mailed code and signs in with the new one", async () => {
    app = await startApp();
    await step(app.session, "signIn");
    await type(app.session, "input[autocomplete=username]", "reset@example.ch");
    await click(app.session, "form button[type=button]");
    await step(app.session, "forgot");
    await submit(app.session);
    await step(app.session, "reset");
    await type(app.session, "input[autocomplete=one-time-code]", "135790");
    await typeNewPassword(app.session, "Fresh-password-34");
    await submit(app.session);
    await step(app.session, "signIn");
    expect(await app.session.elementText(await element(app.session, "[role=status]"))).toBe(en.login.resetDone);
    await type(app.session, "input[autocomplete=current-password]", "Fresh-password-34");
    await submit(app.session);
    await signedIn(app.session);
  });
});

describe("an offline start with a stored session", () => {
  const identityPort = Number(new URL(localConfig.identity_endpoint).port);

  it("says on the sign-in screen that the server can't be reached, and signs in without a password once it can", async () => {
    const kept = standIns.identity.issueRefreshToken("anna@example.ch");
    const dataHome = await (async () => {
      await standIns.identity.close();
      try {
        const down = await startApp({ prepare: (folder) => keepSession(folder, kept) });
        app = down;
        await step(down.session, "signIn");
        expect(await alertText(down.session)).toBe(en.errors.common.unreachable);
        await quit(down);
        return down.dataHome;
      } finally {
        await standIns.identity.listen(identityPort);
      }
    })();

    // The start's own refresh meets a failing provider; the page's first token question, right
    // after, shares that failure instead of asking again.
    standIns.identity.script({ operation: "InitiateAuth", status: 503, rawBody: "Service Unavailable" });
    app = await startApp({ dataHome });
    await step(app.session, "signIn");
    expect(await alertText(app.session)).toBe(en.errors.common.unreachable);
    await quit(app);

    app = await startApp({ dataHome });
    await signedIn(app.session);
  });
});

describe("the demo of make run", () => {
  async function seedService(seed: Fixture) {
    const answer = await fetch(`${standIns.service.apiUrl}/__control/seed`, {
      method: "POST",
      body: JSON.stringify(seed),
    });
    expect(answer.status).toBe(204);
  }

  afterEach(() => seedService(fixture));

  it("the README's demo user signs in and sees the demo company's home", async () => {
    standIns.identity.reset([DEMO_USER, ...defaultUsers()]);
    await seedService(demoCompany());
    app = await startApp();
    await signIn(app.session, "demo@alpenblick.example", "Demo-Alpenblick-2026");
    const sideBar = await signedIn(app.session);
    expect(await app.session.elementText(sideBar)).toContain("Alpenblick Schreinerei GmbH");
  });
});

describe("closing the window", () => {
  const closeBar = "[role=alertdialog]";
  const closeBarGone = (session: Session) =>
    waitFor("the close bar to go", async () =>
      (await session.findElements(closeBar)).length === 0 ? true : undefined,
    );

  it("with unsaved changes in a form is held until the user decides", async () => {
    app = await startApp();
    await signIn(app.session, "anna@example.ch", "Correct-horse-1");
    await signedIn(app.session);
    await app.session.execute("location.assign('/crm/contacts/new')");
    const field = await element(app.session, "[data-testid=contact-form] input:not([type=checkbox])");
    await app.session.sendKeys(field, "Bergbahn Niesen AG");

    await requestClose(app.pid());
    expect(await app.session.elementText(await element(app.session, closeBar))).toContain(en.common.kept.closeQuestion);
    // The bar's buttons: "Close anyway", then "Keep the app open".
    await click(app.session, `${closeBar} button:last-of-type`);
    await closeBarGone(app.session);
    expect(await invokeFromPage(app.session, "api_url")).toMatchObject({ ok: true });

    await requestClose(app.pid());
    const closeAnyway = await element(app.session, `${closeBar} button:first-of-type`);
    await app.session.click(closeAnyway).catch(() => undefined); // the page may go before the click answers
    expect(await app.exitCode()).toBe(0);
  });

  it("with nothing unsaved closes at the window manager's request and exits with 0", async () => {
    app = await startApp();
    await signIn(app.session, "anna@example.ch", "Correct-horse-1");
    await signedIn(app.session);
    await requestClose(app.pid());
    expect(await app.exitCode()).toBe(0);
  });
});
