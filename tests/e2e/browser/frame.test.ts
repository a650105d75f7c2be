// The frame of the signed-in application in a real browser: module access per company and
// group, the error screen, the company's mark and signing out.
import { beforeEach, describe, expect, it } from "vitest";
import { inject } from "vitest";
import type { Page } from "playwright-core";
import en from "../../../apps/desktop/ui/i18n/en.json";
import { accessFixture, accessToken, type ModuleId } from "../../stand-ins/service/fixtures/access";
import { useSuiteBrowser, service } from "./browser";
import { argumentsOf, installNativeFake, type NativeAnswer } from "./nativeFake";

const browser = useSuiteBrowser();

async function openFrame(token: string, path = "/", logout: NativeAnswer = { value: null }): Promise<Page> {
  const page = await browser.context.newPage();
  await installNativeFake(page, { token, signedIn: true, answers: { logout } });
  await page.addInitScript(() => localStorage.removeItem("vantorix.language"));
  await page.goto(`${inject("pageOrigin")}${path}`);
  await page.getByTestId("side-bar").waitFor();
  return page;
}

const sideBarLinks = (page: Page) => page.getByTestId("side-bar").getByRole("link").allTextContents();

describe("module access", () => {
  beforeEach(async () => {
    await service.control("POST", "seed", accessFixture());
  });

  const { crm, billing, accounting } = en.layout.modules;
  it.each<[ModuleId[], string[], string[]]>([
    [["crm", "billing", "accounting"], ["admin"], [crm, billing, accounting]],
    [["crm"], ["admin"], [crm]],
    [["billing", "accounting"], ["admin"], [billing, accounting]],
    [[], ["admin"], []],
    [
      ["crm", "billing", "accounting"],
      ["crm", "billing"],
      [crm, billing],
    ],
    [["crm"], ["billing"], []],
    [["crm", "accounting"], ["crm", "billing"], [crm]],
    [["crm", "billing", "accounting"], ["accounting"], [accounting]],
    [["crm", "billing", "accounting"], [], []],
  ])("a company with %j and a user in %j sees %j", async (modules, groups, shown) => {
    const page = await openFrame(accessToken(modules, groups));
    expect(await sideBarLinks(page)).toEqual([en.layout.home, ...shown, en.layout.settings]);
    expect(
      await page
        .getByTestId("side-bar")
        .getByText(`Modules ${modules.join("+") || "none"} AG`)
        .count(),
    ).toBe(1);
  });
});

describe("the frame", () => {
  const admin = accessToken(["crm", "billing", "accounting"], ["admin"]);
  beforeEach(async () => {
    await service.control("POST", "seed", accessFixture());
  });

  it("shows an unknown path as a screen that doesn't exist, and leads back home", async () => {
    const page = await openFrame(admin, "/nowhere?x=1");
    const screen = page.getByTestId("route-error");
    expect(await screen.getByRole("heading").textContent()).toBe(en.common.routeError.notFound);
    expect(await screen.getByText(en.common.routeError.help).count()).toBe(1);
    expect(await screen.locator("pre").textContent()).toBe("/nowhere");
    const home = page.getByTestId("side-bar").getByRole("link", { name: en.layout.home });
    expect(await home.getAttribute("aria-current")).toBeNull();

    await screen.getByRole("link", { name: en.common.routeError.home }).click();
    await expect.poll(() => page.evaluate(() => location.pathname)).toBe("/");
    expect(await screen.count()).toBe(0);
    expect(await home.getAttribute("aria-current")).toBe("page");
  });

  it("a module link leads to its home route", async () => {
    const page = await openFrame(admin);
    await page.getByTestId("side-bar").getByRole("link", { name: en.layout.modules.accounting }).click();
    await expect.poll(() => page.evaluate(() => location.pathname)).toBe("/accounting/balance-sheet");
  });

  it("names the version at the bottom of the side bar", async () => {
    const page = await openFrame(admin);
    const version = page.getByTestId("side-bar").getByText("0.2.3");
    expect(await version.getAttribute("title")).toBe(en.layout.version.replace("{{version}}", "0.2.3"));
  });
});

describe("the company's mark", () => {
  it("is the logo with the company's name as its text when there is one", async () => {
    const page = await openFrame("token-chiara");
    const logo = page.getByTestId("side-bar").getByRole("img", { name: "Seeblick Velos AG" });
    await logo.waitFor();
    expect(await logo.getAttribute("src")).toMatch(/^data:image\/svg\+xml;base64,/);
  });

  it("is the logo also when the start found nobody signed in and the user then signs in", async () => {
    const page = await browser.context.newPage();
    await installNativeFake(page, { token: "token-chiara", answers: { sign_in: { value: "done" } } });
    await page.goto(`${inject("pageOrigin")}/`);
    await page.getByLabel(en.login.email).fill("chiara@example.ch");
    await page.getByLabel(en.login.password, { exact: true }).fill("Correct-horse-1");
    await page.locator("button[type=submit]").click();
    await page.getByTestId("side-bar").getByRole("img", { name: "Seeblick Velos AG" }).waitFor();
  });

  it("is the company's name without a logo", async () => {
    const page = await openFrame("token-anna");
    expect(await page.getByTestId("side-bar").getByText("Alpenblick Schreinerei GmbH").count()).toBe(1);
  });
});

describe("the start", () => {
  it("shows that it is loading while the native side is still refreshing the session", async () => {
    const page = await browser.context.newPage();
    await installNativeFake(page, { token: "token-anna", signedIn: true });
    await page.addInitScript(() => {
      const ipc = window.__VANTORIX_IPC__!;
      const scripted = ipc.invoke.bind(ipc);
      ipc.invoke = (command, payload, headers) =>
        command === "api_token" ? new Promise(() => undefined) : scripted(command, payload, headers);
    });
    await page.goto(`${inject("pageOrigin")}/`);
    await page.getByText(en.common.loading).waitFor();
  });
});

describe("signing out", () => {
  it("goes back to the sign-in screen", async () => {
    const page = await openFrame("token-anna");
    await page.getByTestId("side-bar").getByRole("button").click();
    await page.locator("form[data-step=signIn]").waitFor();
    expect(await argumentsOf(page, "logout")).toHaveLength(1);
  });

  it("keeps the user signed in when the native side refuses", async () => {
    const page = await openFrame("token-anna", "/", { reject: "failed" });
    await page.getByTestId("side-bar").getByRole("button").click();
    await expect.poll(() => argumentsOf(page, "logout").then((calls) => calls.length)).toBe(1);
    expect(await page.getByTestId("side-bar").isVisible()).toBe(true);
    expect(await page.locator("form").count()).toBe(0);
  });
});

describe("screens inside the frame", () => {
  beforeEach(async () => {
    await service.control("POST", "seed", accessFixture());
  });

  async function openHarness(token: string, path: string): Promise<Page> {
    const page = await browser.context.newPage();
    await installNativeFake(page, { token, signedIn: true });
    await page.goto(`${inject("pageOrigin")}/frame-harness${path}`);
    await page.getByTestId("side-bar").waitFor();
    return page;
  }

  const admin = accessToken(["crm", "billing", "accounting"], ["admin"]);

  it("a screen that throws gives way to the error screen, and the side bar still works", async () => {
    const page = await openHarness(admin, "/boom");
    const screen = page.getByTestId("route-error");
    expect(await screen.getByRole("heading").textContent()).toBe(en.common.routeError.title);
    expect(await screen.locator("pre").textContent()).toBe("the ledger could not be drawn");
    await page.getByTestId("side-bar").getByRole("link", { name: en.layout.home }).click();
    await expect.poll(() => screen.count()).toBe(0);
  });

  it("another screen starts at the top of the main column", async () => {
    const page = await openHarness(admin, "/tall/1");
    const column = page.getByTestId("main-column");
    await column.evaluate((element) => element.scrollTo(0, element.scrollHeight));
    expect(await column.evaluate((element) => element.scrollTop)).toBeGreaterThan(0);
    await page.getByRole("link", { name: "next" }).click();
    await page.getByTestId("tall-2").waitFor();
    expect(await column.evaluate((element) => element.scrollTop)).toBe(0);
  });

  it.each<[ModuleId[], string[], boolean]>([
    [["crm"], ["billing"], false],
    [["crm", "accounting"], ["admin"], false],
    [["crm", "billing"], ["crm"], false],
    [["crm", "billing"], ["billing"], true],
    [["billing"], ["admin"], true],
  ])("a billing screen for a company with %j and a user in %j is shown: %s", async (modules, groups, shown) => {
    const page = await openHarness(accessToken(modules, groups), "/guarded");
    const made = () => page.evaluate(() => (window as unknown as { __MADE__?: boolean }).__MADE__ === true);
    if (shown) {
      await page.getByTestId("made").waitFor();
      expect(await made()).toBe(true);
    } else {
      expect(await page.getByTestId("forbidden").textContent()).toBe(en.errors.common.forbidden);
      expect(await made()).toBe(false);
    }
  });
});
