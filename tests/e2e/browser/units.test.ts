// Units and prices in a real browser against the service stand-in: a unit added, archived and
// restored; prices entered, changed, listed newest first and archived; refusals shown on the page.
import { describe, expect, it } from "vitest";
import { inject } from "vitest";
import type { Page } from "playwright-core";
import en from "../../../apps/desktop/ui/i18n/en.json";
import { useSuiteBrowser, service } from "./browser";
import { installNativeFake } from "./nativeFake";

const browser = useSuiteBrowser();

const units = en.accounting.units;
const prices = en.accounting.prices;

async function openUnits(): Promise<Page> {
  const page = await browser.context.newPage();
  await installNativeFake(page, { token: "token-anna", signedIn: true });
  await page.addInitScript(() => localStorage.setItem("vantorix.language", "en"));
  await page.goto(`${inject("pageOrigin")}/accounting/units`);
  await page.getByRole("heading", { name: units.title, exact: true }).waitFor();
  return page;
}

const section = (page: Page, title: string) =>
  page.locator("section", { has: page.getByRole("heading", { name: title, exact: true }) });
const unitList = (page: Page) => section(page, units.units);
const priceList = (page: Page) => section(page, prices.title);
const row = (list: ReturnType<typeof section>, text: string) => list.locator("tbody tr").filter({ hasText: text });
const priceField = (page: Page) => priceList(page).getByLabel(prices.price.replace("{{currency}}", "CHF"));

type Logged = { method: string; path: string; body?: unknown };
const sent = async (method: string) =>
  ((await service.log()) as Logged[])
    .filter((entry) => entry.method === method)
    .map(({ path, body }) => ({ path, body }));

async function addUnit(page: Page, code: string, name: string, scale?: string) {
  const list = unitList(page);
  await list.getByLabel(units.code).fill(code);
  await list.getByLabel(units.name).fill(name);
  if (scale !== undefined) await list.getByLabel(units.scale).fill(scale);
  await list.getByRole("button", { name: en.accounting.add }).click();
}

async function enterPrice(page: Page, unit: string, date: string, price: string) {
  const list = priceList(page);
  await list.getByLabel(en.accounting.unit).selectOption(unit);
  await list.getByLabel(prices.date).fill(date);
  await priceField(page).fill(price);
  await list.getByRole("button", { name: prices.enter }).click();
}

describe("the units", () => {
  it("adds a unit with its code upper-cased, offers it for prices, archives and restores it", async () => {
    const page = await openUnits();
    const list = unitList(page);
    await list.getByText(en.common.empty).waitFor();
    const add = list.getByRole("button", { name: en.accounting.add });
    await list.getByLabel(units.code).fill("nesn");
    expect(await list.getByLabel(units.code).inputValue()).toBe("NESN");
    await list.getByLabel(units.name).fill("  ");
    expect(await add.isDisabled()).toBe(true);

    await addUnit(page, "nesn", "Nestlé SA");
    await row(list, "NESN").getByText("0 decimals").waitFor();
    expect(await list.getByLabel(units.code).inputValue()).toBe("");
    await addUnit(page, "gold", "Gold, g", "1");
    await row(list, "GOLD").getByText("1 decimal", { exact: true }).waitFor();
    expect(await list.locator("tbody tr td:first-child").allTextContents()).toEqual(["GOLD", "NESN"]);
    expect(await sent("POST")).toEqual([
      { path: "/v1/accounting/units", body: { code: "NESN", name: "Nestlé SA", scale: 0 } },
      { path: "/v1/accounting/units", body: { code: "GOLD", name: "Gold, g", scale: 1 } },
    ]);
    await expect
      .poll(() => priceList(page).getByLabel(en.accounting.unit).locator("option").allTextContents())
      .toEqual(["GOLD", "NESN", "EUR", "USD", "JPY"]);

    await row(list, "NESN").getByRole("button", { name: en.accounting.archive }).click();
    await expect.poll(() => row(list, "NESN").count()).toBe(0);
    await list.getByLabel(en.accounting.archived, { exact: true }).check();
    await row(list, "NESN").waitFor();
    expect(await list.getByLabel(units.code).count()).toBe(0);
    await row(list, "NESN").getByRole("button", { name: en.accounting.restore }).click();
    await list.getByText(en.common.empty).waitFor();
    await list.getByLabel(en.accounting.archived, { exact: true }).uncheck();
    await row(list, "NESN").waitFor();
  });

  it("shows a code already taken and keeps what was typed", async () => {
    const page = await openUnits();
    await addUnit(page, "eur", "Euro", "2");
    const list = unitList(page);
    await list.getByText(en.errors.accounting.unitCodeTaken).waitFor();
    expect(await list.getByLabel(units.code).inputValue()).toBe("EUR");
    expect(await list.getByLabel(units.name).inputValue()).toBe("Euro");
  });
});

describe("the prices", () => {
  it("enters a price with a decimal comma, keeps unit and day, changes it and lists the newest day first", async () => {
    const page = await openUnits();
    const list = priceList(page);
    expect(await list.getByLabel(en.accounting.unit).locator("option").allTextContents()).toEqual([
      "EUR",
      "USD",
      "JPY",
    ]);
    await enterPrice(page, "USD", "2024-05-04", "0,93");
    await row(list, "USD").getByText("0.93").waitFor();
    expect(await priceField(page).inputValue()).toBe("");
    expect(await list.getByLabel(en.accounting.unit).inputValue()).toBe("USD");
    expect(await row(list, "USD").textContent()).toContain(`CHF${prices.source.manual}`);

    await priceField(page).fill("0.95");
    await list.getByRole("button", { name: prices.enter }).click();
    await row(list, "USD").getByText("0.95").waitFor();
    expect(await row(list, "USD").count()).toBe(1);
    await enterPrice(page, "USD", "2024-05-06", "0.97");
    await enterPrice(page, "EUR", "2024-05-05", "0.96");
    await expect
      .poll(() => list.locator("tbody tr td:nth-child(3)").allTextContents())
      .toEqual(["0.96", "0.97", "0.95"]);
    expect(await sent("PUT")).toEqual([
      { path: "/v1/accounting/prices/USD/2024-05-04", body: { price: "0.93" } },
      { path: "/v1/accounting/prices/USD/2024-05-04", body: { price: "0.95" } },
      { path: "/v1/accounting/prices/USD/2024-05-06", body: { price: "0.97" } },
      { path: "/v1/accounting/prices/EUR/2024-05-05", body: { price: "0.96" } },
    ]);
  });

  it("archives a price, shown in the archived view without entry row or restore", async () => {
    await service.call("token-anna", "PUT", "/accounting/prices/EUR/2024-05-04", { price: "0.95" });
    const page = await openUnits();
    const list = priceList(page);
    await row(list, "EUR").getByRole("button", { name: en.accounting.archive }).click();
    await list.getByText(en.common.empty).waitFor();
    expect(await sent("DELETE")).toEqual([{ path: "/v1/accounting/prices/EUR/2024-05-04", body: undefined }]);
    await list.getByLabel(en.accounting.archived, { exact: true }).check();
    await row(list, "EUR").getByText("0.95").waitFor();
    expect(await row(list, "EUR").getByRole("button").count()).toBe(0);
    expect(await list.getByRole("button", { name: prices.enter }).count()).toBe(0);
  });

  it("sends only the first comma as a point and shows the refusal, keeping the typed price", async () => {
    const page = await openUnits();
    await enterPrice(page, "EUR", "2024-05-04", "1,234,5");
    const list = priceList(page);
    await list.getByText(en.errors.accounting.priceInvalid).waitFor();
    expect(await priceField(page).inputValue()).toBe("1,234,5");
    expect(await sent("PUT")).toEqual([{ path: "/v1/accounting/prices/EUR/2024-05-04", body: { price: "1.234,5" } }]);
    expect(await list.getByRole("button", { name: prices.enter }).isEnabled()).toBe(true);
    await priceField(page).fill(" ");
    expect(await list.getByRole("button", { name: prices.enter }).isDisabled()).toBe(true);
  });
});
