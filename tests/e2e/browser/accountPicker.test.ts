// The account picker in Chromium: suggestions while typing, keyboard and mouse picks, closing.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { harnessUrl, launchBrowser, type Browser } from "./browser";
import { installNativeFake, signedInAs } from "./nativeFake";

let browser: Browser;
let page: Page;

beforeAll(async () => {
  browser = await launchBrowser();
});

afterAll(async () => {
  await browser?.close();
});

beforeEach(async () => {
  await page?.close();
  page = await browser.context.newPage();
  await installNativeFake(page, signedInAs("token-anna"));
  await page.goto(harnessUrl({ probe: "accountPicker", signIn: "no" }));
});

const field = () => page.getByRole("combobox", { name: "Account, line 1" });
const options = () => page.getByRole("option").allTextContents();
const picked = () => page.getByTestId("picked").textContent();

describe("the account picker", () => {
  it("opens on focus with the bookable accounts and reports the focus", async () => {
    await field().focus();
    expect(await options()).toEqual(["1000Kasse", "1020Bank", "1100Forderungen", "6940Bankspesen"]);
    expect(await page.getByTestId("focused").textContent()).toBe("1");
  });

  it("moves through the suggestions with the arrows and picks with Enter", async () => {
    await field().fill("bank");
    expect(await options()).toEqual(["1020Bank", "6940Bankspesen"]);
    await field().press("ArrowDown");
    await field().press("ArrowDown");
    await expect.poll(() => page.getByRole("option", { selected: true }).textContent()).toBe("6940Bankspesen");
    await field().press("ArrowUp");
    await field().press("Enter");
    expect(await picked()).toBe("1020 Bank");
    expect(await page.getByRole("listbox").count()).toBe(0);
  });

  it("picks the first suggestion with Tab and moves the focus on", async () => {
    await field().fill("11");
    await field().press("Tab");
    expect(await picked()).toBe("1100 Forderungen");
    await expect.poll(() => page.evaluate(() => document.activeElement?.getAttribute("aria-label"))).toBe("next field");
  });

  it("leaves an empty field empty on Tab, and closes on Escape", async () => {
    await field().focus();
    await field().press("Tab");
    expect(await picked()).toBe("");
    await field().fill("10");
    await field().press("Escape");
    expect(await page.getByRole("listbox").count()).toBe(0);
    expect(await picked()).toBe("10");
  });

  it("picks with the mouse and closes after leaving the field", async () => {
    await field().fill("k");
    await page.getByRole("option").filter({ hasText: "Bankspesen" }).click();
    expect(await picked()).toBe("6940 Bankspesen");
    await field().fill("1");
    await page.getByLabel("next field").focus();
    await expect.poll(() => page.getByRole("listbox").count()).toBe(0);
  });
});
