// The assistant's section of the settings in a real browser: an administrator allows it for the
// company, a user switches it on for this computer and gets the set-up help made from the native
// launch command, what a user of a forbidding company sees, and the refusals shown.
import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { inject } from "vitest";
import type { Page } from "playwright-core";
import en from "../../../apps/desktop/ui/i18n/en.json";
import type { Fixture } from "../../stand-ins/service/store";
import { useSuiteBrowser, service } from "./browser";
import { argumentsOf, installNativeFake, nativeCalls, type NativeAnswer } from "./nativeFake";

const browser = useSuiteBrowser();
const demo = JSON.parse(
  readFileSync(new URL("../../stand-ins/service/fixtures/demo.json", import.meta.url), "utf8"),
) as Fixture;
const texts = en.settings.assistant;
const SETTINGS = "/v1/core/tenant/settings";

const launch = { command: "/home/beat/My Apps/vantorix-desktop", args: ["mcp"] };

interface Opening {
  token?: string;
  /** The company allows an assistant; the demo companies don't. */
  allowed?: boolean;
  switchedOn?: boolean;
  answers?: Record<string, NativeAnswer>;
}

const bridgeAnswers: Record<string, NativeAnswer> = {
  assistant_start: { value: null },
  assistant_stop: { value: null },
  assistant_command: { value: launch },
};

async function openSettings({
  token = "token-anna",
  allowed = false,
  switchedOn = false,
  answers = bridgeAnswers,
}: Opening = {}): Promise<Page> {
  if (allowed) {
    await service.control("POST", "seed", {
      tenants: demo.tenants.map((company) => ({ ...company, tenant: { ...company.tenant, assistant: true } })),
    });
  }
  const page = await browser.context.newPage();
  await installNativeFake(page, { token, signedIn: true, answers });
  await page.addInitScript((on) => {
    localStorage.setItem("vantorix.language", "en");
    localStorage.setItem("vantorix.assistant", on ? "on" : "off");
  }, switchedOn);
  await page.goto(`${inject("pageOrigin")}/settings`);
  await page.getByTestId("assistant-settings").waitFor();
  return page;
}

const allowBox = (page: Page) => page.getByLabel(texts.allow);
const ownSwitch = (page: Page) => page.getByLabel(texts.on);
const setupHelp = (page: Page) => page.getByTestId("mcp-setup-help");

async function settingsPuts(): Promise<unknown[]> {
  const log = (await service.log()) as { method: string; path: string; body?: unknown }[];
  return log.filter((entry) => entry.method === "PUT" && entry.path === SETTINGS).map((entry) => entry.body);
}

describe("the company's assistant setting", () => {
  it("is allowed by an administrator, locked while saving, and then offers her own switch", async () => {
    const page = await openSettings();
    await page.getByText(texts.allowHelp).waitFor();
    expect(await allowBox(page).isChecked()).toBe(false);
    expect(await ownSwitch(page).count()).toBe(0);
    expect(await page.getByText(texts.notAllowed).count()).toBe(0);

    await service.control("POST", "script", { method: "PUT", path: SETTINGS, hold: true });
    await allowBox(page).click();
    await expect.poll(() => allowBox(page).isDisabled()).toBe(true);
    await expect
      .poll(async () => (await service.control("POST", "release")) as { released: number })
      .toEqual({ released: 1 });

    await ownSwitch(page).waitFor();
    expect(await allowBox(page).isChecked()).toBe(true);
    expect(await allowBox(page).isEnabled()).toBe(true);
    expect(await settingsPuts()).toEqual([{ assistant: true }]);
  });

  it("shows a refusal under the checkbox, which keeps the unchanged setting", async () => {
    const page = await openSettings();
    await service.control("POST", "script", {
      method: "PUT",
      path: SETTINGS,
      status: 400,
      body: { error: "core.invalidSetting.assistant" },
    });
    await allowBox(page).click();
    await page.getByTestId("assistant-settings").getByText(en.errors.core.invalidSetting.assistant).waitFor();
    expect(await allowBox(page).isChecked()).toBe(false);
    expect(await ownSwitch(page).count()).toBe(0);
  });

  it("is only a note for a user of a company that forbids it", async () => {
    const page = await openSettings({ token: "token-beat", switchedOn: true });
    await page.getByText(texts.notAllowed).waitFor();
    expect(await allowBox(page).count()).toBe(0);
    expect(await ownSwitch(page).count()).toBe(0);
    expect(await setupHelp(page).count()).toBe(0);
  });
});

describe("the switch on this computer", () => {
  it("starts the bridge for a user, shows the set-up help of the native launch command, and copies it", async () => {
    await browser.context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: inject("pageOrigin") });
    const page = await openSettings({ token: "token-beat", allowed: true });
    expect(await allowBox(page).count()).toBe(0);
    expect(await ownSwitch(page).isChecked()).toBe(false);
    expect(await setupHelp(page).count()).toBe(0);
    expect(await nativeCalls(page)).not.toContain("assistant_start");

    await ownSwitch(page).check();
    await expect.poll(() => argumentsOf(page, "assistant_start")).toEqual([{}]);
    expect(await page.evaluate(() => localStorage.getItem("vantorix.assistant"))).toBe("on");
    await setupHelp(page).waitFor();
    expect(await page.getByTestId("assistant-indicator").textContent()).toBe(en.layout.assistant);

    const snippets = await setupHelp(page).getByTestId("snippet").allTextContents();
    expect(snippets).toHaveLength(3);
    const [file, entry, commandLine] = snippets;
    expect(JSON.parse(file)).toEqual({ mcpServers: { vantorix: launch } });
    expect(JSON.parse(`{${entry}}`)).toEqual({ vantorix: launch });
    expect(commandLine).toBe("claude mcp add vantorix -- '/home/beat/My Apps/vantorix-desktop' mcp");

    const copyButtons = setupHelp(page).getByRole("button", { name: texts.copy, exact: true });
    await copyButtons.nth(2).click();
    await setupHelp(page).getByRole("button", { name: texts.copied }).waitFor();
    expect(await copyButtons.count()).toBe(2);
    expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(commandLine);

    await ownSwitch(page).uncheck();
    await expect.poll(() => nativeCalls(page)).toContain("assistant_stop");
    expect(await setupHelp(page).count()).toBe(0);
    expect(await page.evaluate(() => localStorage.getItem("vantorix.assistant"))).toBe("off");
  });

  it("shows why the bridge can't start, and no help when the launch command is refused", async () => {
    const page = await openSettings({
      allowed: true,
      switchedOn: true,
      answers: {
        assistant_start: { reject: "no data folder" },
        assistant_stop: { value: null },
        assistant_command: { reject: "unknown command" },
      },
    });
    await page.getByText(texts.failed.replace("{{error}}", "no data folder")).waitFor();
    expect(await ownSwitch(page).isChecked()).toBe(true);
    expect(await allowBox(page).isChecked()).toBe(true);
    await expect.poll(() => nativeCalls(page)).toContain("assistant_command");
    expect(await setupHelp(page).count()).toBe(0);
  });
});
