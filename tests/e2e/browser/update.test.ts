// The update banner above every screen, with a fake native side: what check_update answers,
// and the installation that restarts the application or fails.
import { describe, expect, it } from "vitest";
import { inject } from "vitest";
import type { Page } from "playwright-core";
import en from "../../../apps/desktop/ui/i18n/en.json";
import { service, useSuiteBrowser } from "./browser";
import { argumentsOf, installNativeFake, type NativeAnswer, nativeCalls, signedInAs } from "./nativeFake";

const browser = useSuiteBrowser();

const offered = (version: string) => en.update.available.replace("{{version}}", version);

async function openApp(answers: Record<string, NativeAnswer>, signedIn = true, path = "/"): Promise<Page> {
  const page = await browser.context.newPage();
  await installNativeFake(page, { ...signedInAs("token-anna"), signedIn, answers });
  await page.addInitScript(() => localStorage.setItem("vantorix.language", "en"));
  await page.goto(`${inject("pageOrigin")}${path}`);
  await page.locator("form, [data-testid=side-bar]").first().waitFor();
  return page;
}

const banner = (page: Page) => page.getByTestId("update-banner");

async function checksMade(page: Page): Promise<number> {
  return (await nativeCalls(page)).filter((command) => command === "check_update").length;
}

describe("the update banner", () => {
  it.each([
    ["no newer release", { value: null }],
    ["a failed check", { reject: "the updater has no endpoint" }],
  ])("stays hidden after %s", async (_name, answer) => {
    const page = await openApp({ check_update: answer });
    await expect.poll(() => checksMade(page)).toBe(1);
    await page.getByTestId("side-bar").waitFor();
    expect(await banner(page).count()).toBe(0);
  });

  it("offers the new version at the top of the window, above the frame and the sign-in screen, covering neither", async () => {
    for (const signedIn of [true, false]) {
      const page = await openApp({ check_update: { value: "0.3.0" } }, signedIn);
      await expect.poll(() => banner(page).textContent()).toBe(`${offered("0.3.0")}${en.update.install}`);
      const box = (await banner(page).boundingBox())!;
      const width = await page.evaluate(() => window.innerWidth);
      expect(box).toMatchObject({ x: 0, y: 0, width });
      // What the window shows below the banner starts where the banner ends, and ends at the window's bottom.
      const below = signedIn ? page.getByTestId("side-bar") : page.locator("main");
      const frame = (await below.boundingBox())!;
      expect(frame.y).toBeCloseTo(box.height, 0);
      expect(frame.y + frame.height).toBeLessThanOrEqual((await page.evaluate(() => window.innerHeight)) + 1);
      expect(await checksMade(page)).toBe(1);
    }
  });

  it("installs on a click and shows Installing… with the button disabled until the restart", async () => {
    const page = await openApp({ check_update: { value: "0.3.0" }, install_update: { hold: true } });
    await banner(page).getByRole("button", { name: en.update.install }).click();
    const button = banner(page).getByRole("button", { name: en.update.installing });
    await expect.poll(() => button.isDisabled()).toBe(true);
    expect(await banner(page).textContent()).toBe(`${offered("0.3.0")}${en.update.installing}`);
    expect(await argumentsOf(page, "install_update")).toEqual([{}]);
  });

  it("asks the close question first when a change is typed, and installs only after Close anyway has released the edit lock", async () => {
    const page = await openApp(
      { check_update: { value: "0.3.0" }, install_update: { hold: true } },
      true,
      "/crm/contacts/c-1/edit",
    );
    const email = page.getByLabel(en.crm.fields.email, { exact: true });
    await expect.poll(() => email.inputValue()).toBe("info@niesen.example");
    await email.fill("buchhaltung@niesen.example");
    const releases = async () =>
      ((await service.log()) as { method: string; path: string; body?: { action?: string } }[]).filter(
        (entry) => entry.path === "/v1/core/locks" && entry.body?.action === "release",
      ).length;
    const releasedBefore = await releases();

    await banner(page).getByRole("button", { name: en.update.install }).click();
    const bar = page.getByRole("alertdialog");
    await bar.getByText(en.common.kept.closeQuestion).waitFor();
    expect(await nativeCalls(page)).not.toContain("install_update");

    await bar.getByRole("button", { name: en.common.closeAnyway }).click();
    await expect.poll(async () => (await nativeCalls(page)).includes("install_update")).toBe(true);
    expect(await releases()).toBeGreaterThan(releasedBefore);
  });

  it("keeps only the failure text after a failed installation, until the page is loaded anew", async () => {
    const page = await openApp({
      check_update: { value: "0.3.0" },
      install_update: { reject: "the release's signature does not match" },
    });
    await banner(page).getByRole("button", { name: en.update.install }).click();
    await expect.poll(() => banner(page).textContent()).toBe(en.update.failed);
    expect(await banner(page).getByRole("button").count()).toBe(0);
    expect(await argumentsOf(page, "install_update")).toHaveLength(1);

    await page.reload();
    await expect.poll(() => banner(page).textContent()).toBe(`${offered("0.3.0")}${en.update.install}`);
    expect(await checksMade(page)).toBe(1);
  });
});
