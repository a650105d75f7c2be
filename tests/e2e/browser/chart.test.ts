// The chart of accounts in a real browser against the service stand-in: the template on an empty
// chart, a new account (its typing kept past Escape), archive and restore, and a refusal shown on the page.
import { describe, expect, it } from "vitest";
import { inject } from "vitest";
import type { Page } from "playwright-core";
import en from "../../../apps/desktop/ui/i18n/en.json";
import { useSuiteBrowser, service } from "./browser";
import { installNativeFake } from "./nativeFake";

const browser = useSuiteBrowser();

const chart = en.accounting.chart;

async function openChart(): Promise<Page> {
  const page = await browser.context.newPage();
  await installNativeFake(page, { token: "token-anna", signedIn: true });
  await page.addInitScript(() => localStorage.setItem("vantorix.language", "en"));
  await page.goto(`${inject("pageOrigin")}/accounting/chart`);
  await page.getByRole("heading", { name: chart.title, exact: true }).waitFor();
  return page;
}

const fillFromTemplate = () => service.call("token-anna", "POST", "/accounting/accounts/template?language=de");
const row = (page: Page, number: string) =>
  page.locator("tbody tr").filter({ has: page.locator("span", { hasText: new RegExp(`^${number}$`) }) });

interface FieldBox {
  top: number;
  bottom: number;
  left: number;
}

/** Whether a reader meets `a` before `b`: on a row above it, or on the same row to its left. */
const readsBefore = (a: FieldBox, b: FieldBox) =>
  a.bottom <= b.top || (a.top < b.bottom && b.top < a.bottom && a.left < b.left);

describe("the chart of accounts", () => {
  it("starts an empty chart from the template in the chosen language", async () => {
    const page = await openChart();
    await page.getByRole("button", { name: chart.useTemplate }).waitFor();
    expect(await page.getByRole("button", { name: chart.newAccount }).count()).toBe(0);
    await page.getByLabel(chart.templateLanguage).selectOption("de");
    await page.getByRole("button", { name: chart.useTemplate }).click();
    await row(page, "1100").getByText("Forderungen aus Lieferungen und Leistungen").waitFor();
    expect(await row(page, "1020").locator("td").nth(2).textContent()).toBe(en.accounting.roles.bank);
    const log = (await service.log()) as { method: string; path: string }[];
    expect(log.filter((entry) => entry.method === "POST").map((entry) => entry.path)).toEqual([
      "/v1/accounting/accounts/template?language=de",
    ]);
  });

  it("creates an account in a group with its units upper-cased", async () => {
    await fillFromTemplate();
    const page = await openChart();
    await page.getByRole("button", { name: chart.newAccount }).click();
    const form = page.getByRole("dialog");
    await form.getByLabel(chart.number).fill("1021");
    await form.getByLabel(chart.name).fill("Bank EUR");
    await form.getByLabel(chart.parent).selectOption({ label: "10 Umlaufvermögen" });
    await form.getByLabel(chart.units).fill("eur,  chf");
    await form.getByRole("button", { name: en.common.save }).click();
    await row(page, "1021").getByText("EUR, CHF").waitFor();
    expect(await page.getByRole("dialog").count()).toBe(0);
  });

  // Escape closes the sheet as leaving the screen does; Cancel gives the typing up.
  it.each([
    ["Escape", (page: Page) => page.keyboard.press("Escape"), { number: "1022", name: "Bank USD" }],
    [
      "Cancel",
      (page: Page) => page.getByRole("dialog").getByRole("button", { name: en.common.cancel }).click(),
      { number: "", name: "" },
    ],
  ])("keeps a new account's typing after %s as the next New account shows", async (_how, close, shown) => {
    await fillFromTemplate();
    const page = await openChart();
    await page.getByRole("button", { name: chart.newAccount }).click();
    const form = page.getByRole("dialog");
    await form.getByLabel(chart.number).fill("1022");
    await form.getByLabel(chart.name).fill("Bank USD");
    await close(page);
    await expect.poll(() => form.count()).toBe(0);

    await page.getByRole("button", { name: chart.newAccount }).click();
    expect({
      number: await form.getByLabel(chart.number).inputValue(),
      name: await form.getByLabel(chart.name).inputValue(),
    }).toEqual(shown);
    expect(await form.getByTestId("kept-notice").count()).toBe(shown.name ? 1 : 0);
    if (shown.name) {
      await form.getByRole("button", { name: en.common.kept.discard }).click();
      await expect.poll(() => form.getByLabel(chart.name).inputValue()).toBe("");
    }
    expect(
      (await service.log()).filter((entry) => entry.method === "POST" && entry.path === "/v1/accounting/accounts"),
    ).toEqual([]);
  });

  it("archives an account and restores it, and shows why a group with accounts stays", async () => {
    await fillFromTemplate();
    const page = await openChart();
    await row(page, "1000").getByRole("button", { name: en.accounting.archive }).click();
    await expect.poll(() => row(page, "1000").count()).toBe(0);
    await page.getByLabel(en.accounting.archived, { exact: true }).check();
    const archived = page.locator("section", { hasText: chart.archived });
    await archived.getByText("Kasse").waitFor();
    await archived.getByRole("button", { name: en.accounting.restore }).click();
    await row(page, "1000").waitFor();
    await archived.getByText(en.common.empty).waitFor();

    await row(page, "10").getByRole("button", { name: en.accounting.archive }).click();
    await page.getByText(en.errors.accounting.groupNotEmpty.replace("{{account}}", "10")).waitFor();
  });

  it.each([
    ["a new account", null, [chart.number, chart.name, chart.group, chart.parent, chart.type, chart.role, chart.units]],
    ["an account", "1020", [chart.name, chart.group, chart.parent, chart.type, chart.role, chart.units]],
    ["a group", "10", [chart.name, chart.group, chart.parent, chart.type]],
  ])(
    "takes Tab through %s's fields in the order number, name, group, in group, type, and shows them in that reading order",
    async (_case, number, order) => {
      await fillFromTemplate();
      const page = await openChart();
      if (number === null) await page.getByRole("button", { name: chart.newAccount }).click();
      else await row(page, number).getByRole("button", { name: chart.edit }).click();
      const form = page.getByRole("dialog");
      await form.getByRole("heading").click();
      const fields: { label: string; box: FieldBox }[] = [];
      for (let step = 0; step < order.length; step++) {
        await page.keyboard.press("Tab");
        fields.push(
          await page.evaluate(() => {
            const label = document.activeElement?.closest("label");
            const { top, bottom, left } = label?.getBoundingClientRect() ?? { top: 0, bottom: 0, left: 0 };
            return { label: label?.textContent ?? "", box: { top, bottom, left } };
          }),
        );
      }
      expect(fields.map(({ label }) => order.find((name) => label.startsWith(name)) ?? label)).toEqual(order);
      for (let index = 1; index < fields.length; index++) {
        expect(
          readsBefore(fields[index - 1].box, fields[index].box),
          `${order[index - 1]} before ${order[index]}`,
        ).toBe(true);
      }
    },
  );
});
