// A session that ends without the Log out button, in the real window: an offline start against a
// provider that drops connections or never answers, and a refresh refused while a screen is open.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import en from "../../../apps/desktop/ui/i18n/en.json";
import type { Fixture } from "../../stand-ins/service/store";
import { startApp, type App } from "./harness";
import { ONE_WAIT_MS, startOffline, type OfflineProvider } from "./offlineStart";
import { keepSession, useStandIns } from "./standIns";
import { waitFor, type Session } from "./webdriver";

const fixture: Fixture = {
  tenants: [
    {
      id: "t-alpenblick",
      tenant: { name: "Alpenblick Schreinerei GmbH", country: "CH", modules: ["crm"], defaultLanguage: "en" },
      logo: null,
      users: [{ userId: "u-anna", email: "anna@example.ch", givenName: "Anna", groups: ["admin"], enabled: true }],
      records: {
        contacts: [
          {
            id: "c-1",
            number: 1,
            type: "company",
            name: "Bergbahn Niesen AG",
            email: "info@niesen.example",
            revision: 3,
          },
        ],
      },
    },
  ],
};

const standIns = useStandIns(fixture);
let app: App | undefined;

afterEach(async () => {
  await app?.close();
  app = undefined;
  standIns.identity.reset();
});

const shown = (session: Session, css: string) =>
  waitFor(css, async () => ((await session.findElements(css)).length > 0 ? true : undefined), 30_000);

describe("an offline start with a stored session", () => {
  it.each<OfflineProvider>(["drops connections", "never answers"])(
    "shows the sign-in screen with its reason after one wait when the provider %s",
    async (provider) => {
      const start = await startOffline(standIns.identity, provider);
      app = start.app;
      expect(start.reason).toBe(en.errors.common.unreachable);
      // The start's own refresh failed once; the page's first token question shared its failure.
      expect(start.failedRefreshes).toBe(1);
      // The page began after that refresh did: a second wait would end well past one limit.
      expect(start.reasonAtMs).toBeLessThan(ONE_WAIT_MS[provider] * 1.5);
      // The stored session stays for a start with the network back.
      expect(JSON.parse(readFileSync(join(app.dataFolder, "session.json"), "utf8"))).toHaveProperty("refresh_token");
    },
    120_000,
  );
});

describe("a refresh refused while a screen is open", () => {
  it("signs the user out to the sign-in screen with its reason, session.json empty and nothing of the user left", async () => {
    // Tokens that need a refresh two seconds after they came.
    standIns.identity.expiresIn = 62;
    const kept = standIns.identity.issueRefreshToken("anna@example.ch");
    app = await startApp({ prepare: (folder) => keepSession(folder, kept) });
    const { session } = app;
    await shown(session, "[data-testid=side-bar]");
    await session.click((await session.findElements("[data-testid=side-bar] a[href='/crm/contacts']"))[0]);
    await waitFor("the contact list", async () =>
      (await session.execute<string>("return document.body.innerText")).includes("Bergbahn Niesen AG")
        ? true
        : undefined,
    );

    standIns.identity.reset(); // an administrator revoked the session: the provider refuses the refresh token
    // The screens go on reading until a read needs the refresh: the page keeps a token for 10 s.
    const links = ["a[href='/']", "a[href='/crm/contacts']"];
    let turn = 0;
    await waitFor(
      "the sign-in screen",
      async () => {
        if ((await session.findElements("form[data-step=signIn]")).length > 0) return true;
        const link = (await session.findElements(`[data-testid=side-bar] ${links[turn++ % 2]}`))[0];
        if (link) await session.click(link).catch(() => undefined);
        return undefined;
      },
      40_000,
    );
    const alert = (await session.findElements("[role=alert]"))[0];
    expect(await session.elementText(alert)).toBe(en.errors.common.notLoggedIn);
    expect(readFileSync(join(app.dataFolder, "session.json"), "utf8")).toBe("{}");
    const page = await session.execute<{ text: string; path: string }>(
      "return { text: document.body.innerText, path: location.pathname }",
    );
    expect(page.path).toBe("/");
    for (const ofTheUser of ["Bergbahn Niesen AG", "Alpenblick", "Anna"]) expect(page.text).not.toContain(ofTheUser);
  });
});
