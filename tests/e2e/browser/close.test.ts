// The window's close request in a real browser: a kept draft holds it behind the close bar,
// the flushes run before the window goes, and a hanging flush cannot keep it open.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { inject } from "vitest";
import type { Page } from "playwright-core";
import en from "../../../apps/desktop/ui/i18n/en.json";
import { CLOSE_REQUESTED_EVENT } from "../../../apps/desktop/ui/core/native";
import { launchBrowser, type Browser } from "./browser";
import { emitNativeEvent, installNativeFake, nativeCalls } from "./nativeFake";

let browser: Browser;
const pages: Page[] = [];

beforeAll(async () => {
  browser = await launchBrowser();
});

afterAll(async () => {
  await Promise.all(pages.map((page) => page.close()));
  await browser?.close();
});

async function openPage(flushMs: number): Promise<Page> {
  const page = await browser.context.newPage();
  pages.push(page);
  await installNativeFake(page, { token: "token-anna", answers: { "plugin:window|destroy": { value: null } } });
  await page.goto(`${inject("pageOrigin")}/frame-harness/?probe=close&flushMs=${flushMs}`);
  await page.getByLabel("note").waitFor();
  await expect.poll(() => nativeCalls(page)).toContain("plugin:event|listen");
  return page;
}

const destroyed = async (page: Page) => (await nativeCalls(page)).includes("plugin:window|destroy");
const flushedCount = (page: Page) =>
  page.evaluate(() => (window as unknown as { __FLUSHED__: number[] }).__FLUSHED__.length);
const closeBar = (page: Page) => page.getByRole("alertdialog");

describe("a close request", () => {
  it("without anything unsaved runs the flushes, then destroys the window", async () => {
    const page = await openPage(300);
    await emitNativeEvent(page, CLOSE_REQUESTED_EVENT);
    await expect.poll(() => destroyed(page)).toBe(true);
    expect(await flushedCount(page)).toBe(1);
    expect(await closeBar(page).count()).toBe(0);
  });

  it("with a kept draft is held until the user decides", async () => {
    const page = await openPage(0);
    await page.getByLabel("note").fill("Offerte nachfassen");
    await emitNativeEvent(page, CLOSE_REQUESTED_EVENT);
    await expect.poll(() => closeBar(page).textContent()).toContain(en.common.kept.closeQuestion);
    expect(await destroyed(page)).toBe(false);
    expect(await flushedCount(page)).toBe(0);

    await closeBar(page).getByRole("button", { name: en.common.keepOpen }).click();
    expect(await closeBar(page).count()).toBe(0);
    expect(await destroyed(page)).toBe(false);

    await emitNativeEvent(page, CLOSE_REQUESTED_EVENT);
    await closeBar(page).getByRole("button", { name: en.common.closeAnyway }).click();
    expect(await closeBar(page).count()).toBe(0);
    await expect.poll(() => destroyed(page)).toBe(true);
    expect(await flushedCount(page)).toBe(1);
  });

  it("closes anyway about 2 s into a flush that hangs", async () => {
    const page = await openPage(60_000);
    await page.getByLabel("note").fill("Offerte nachfassen");
    await emitNativeEvent(page, CLOSE_REQUESTED_EVENT);
    const started = Date.now();
    await closeBar(page).getByRole("button", { name: en.common.closeAnyway }).click();
    await expect.poll(() => destroyed(page), { timeout: 6_000 }).toBe(true);
    expect(Date.now() - started).toBeGreaterThanOrEqual(1_900);
    expect(await flushedCount(page)).toBe(0);
  });
});
