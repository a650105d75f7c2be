// The fiscal years in a real browser against the service stand-in: the first and the next year,
// closing with its figures, reopening with a reason, the closing check, and what a user who is
// no administrator sees.
import { describe, expect, it } from "vitest";
import { inject } from "vitest";
import type { Page } from "playwright-core";
import en from "../../../apps/desktop/ui/i18n/en.json";
import { service, useSuiteBrowser } from "./browser";
import { installNativeFake } from "./nativeFake";

const browser = useSuiteBrowser();

const texts = en.accounting.fiscalYears;
const fill = (text: string, values: Record<string, string>) =>
  text.replace(/\{\{(\w+)\}\}/g, (_, name: string) => values[name]);

const line = (account: string, side: "debit" | "credit", amount: number) => ({ account, [side]: amount });
const chartAccount = (number: string, type: string) => ({
  id: `a-${number}`,
  number,
  name: `Account ${number}`,
  type,
  revision: 1,
});

// 2024: capital 10'000.00 in the bank, sales of 3'000.00 paid, rent of 1'000.00 owed: a profit of
// 2'000.00, assets of 13'000.00.
async function seedBooks(years: string[]): Promise<void> {
  await service.control("POST", "seed", {
    tenants: [
      {
        id: "t-books",
        tenant: {
          name: "Alpenblick GmbH",
          country: "CH",
          accountingCurrency: "CHF",
          modules: ["accounting"],
          defaultLanguage: "en",
        },
        users: [
          {
            userId: "u-anna",
            email: "anna@alpenblick.example",
            givenName: "Anna",
            familyName: "Brunner",
            groups: ["admin"],
            tokens: ["token-anna"],
          },
          {
            userId: "u-ueli",
            email: "ueli@alpenblick.example",
            givenName: "Ueli",
            familyName: "Meier",
            groups: ["accounting"],
            tokens: ["token-ueli"],
          },
        ],
        records: {
          accounts: [
            chartAccount("1020", "asset"),
            chartAccount("2000", "liability"),
            chartAccount("2800", "equity"),
            chartAccount("3000", "income"),
            chartAccount("6000", "expense"),
          ],
          entries: [
            {
              id: "e-1",
              number: 1,
              date: "2024-01-01",
              description: "Capital",
              postings: [line("1020", "debit", 1000000), line("2800", "credit", 1000000)],
            },
            {
              id: "e-2",
              number: 2,
              date: "2024-06-30",
              description: "Sales",
              postings: [line("1020", "debit", 300000), line("3000", "credit", 300000)],
            },
            {
              id: "e-3",
              number: 3,
              date: "2024-07-01",
              description: "Rent",
              postings: [line("6000", "debit", 100000), line("2000", "credit", 100000)],
            },
          ],
          fiscalYears: years.map((year) => ({
            id: `${year}-01-01`,
            start: `${year}-01-01`,
            end: `${year}-12-31`,
            status: "open",
            history: [],
            closings: 0,
          })),
        },
      },
    ],
  });
}

const yearAction = (start: string, action: string, body?: unknown) =>
  service.call("token-anna", "POST", `/accounting/fiscal-years/${start}/${action}`, body);

async function openYears(token = "token-anna"): Promise<Page> {
  const page = await browser.context.newPage();
  await installNativeFake(page, { token, signedIn: true });
  await page.addInitScript(() => localStorage.setItem("vantorix.language", "en"));
  await page.goto(`${inject("pageOrigin")}/accounting/fiscal-years`);
  await page.getByRole("heading", { name: texts.title, exact: true }).waitFor();
  return page;
}

const row = (page: Page, start: string) => page.getByTestId(`fiscal-year-${start}`);
const panel = (page: Page) => page.getByTestId("fiscal-year-panel");

/** A day as the page shows it and its date fields hold it (one style), in the browser's own Intl. */
const fieldDate = (page: Page, day: string) =>
  page.evaluate(
    (date) =>
      new Intl.DateTimeFormat("en-CH", { day: "2-digit", month: "2-digit", year: "numeric", timeZone: "UTC" }).format(
        new Date(`${date}T00:00:00Z`),
      ),
    day,
  );
const shownAmount = (page: Page, cents: number) =>
  page.evaluate(
    (value) =>
      `${new Intl.NumberFormat("en-CH", { minimumFractionDigits: 2, maximumFractionDigits: 2 }).format(value / 100)} CHF`,
    cents,
  );

async function posts(): Promise<{ path: string; body?: unknown }[]> {
  const log = (await service.log()) as { method: string; path: string; body?: unknown }[];
  return log.filter((entry) => entry.method === "POST").map(({ path, body }) => ({ path, body }));
}

describe("adding fiscal years", () => {
  it("adds the first year with this year's defaults, then the next one from its last day alone, and shows a refusal", async () => {
    await seedBooks([]);
    const page = await openYears();
    const thisYear = new Date().getFullYear();
    await page.getByRole("button", { name: texts.addFirst }).click();
    await row(page, `${thisYear}-01-01`).waitFor();
    expect(await posts()).toEqual([
      { path: "/v1/accounting/fiscal-years", body: { start: `${thisYear}-01-01`, end: `${thisYear}-12-31` } },
    ]);

    const lastDay = page.getByLabel(texts.lastDay);
    expect(await page.getByTestId("next-start").textContent()).toBe(await fieldDate(page, `${thisYear + 1}-01-01`));
    expect(await lastDay.inputValue()).toBe(await fieldDate(page, `${thisYear + 1}-12-31`));
    await lastDay.fill(await fieldDate(page, `${thisYear}-06-30`));
    await page.getByRole("button", { name: texts.addNext }).click();
    await page.getByText(en.errors.accounting.fiscalYearInvalid).waitFor();
    // a transition year to a year end in June
    await lastDay.fill(await fieldDate(page, `${thisYear + 2}-06-30`));
    await page.getByRole("button", { name: texts.addNext }).click();
    await row(page, `${thisYear + 1}-01-01`).waitFor();
    expect((await posts()).map((post) => post.body)).toEqual([
      { start: `${thisYear}-01-01`, end: `${thisYear}-12-31` },
      { end: `${thisYear}-06-30` },
      { end: `${thisYear + 2}-06-30` },
    ]);
    await expect
      .poll(() => page.getByTestId("next-start").textContent())
      .toBe(await fieldDate(page, `${thisYear + 2}-07-01`));
    expect(await lastDay.inputValue()).toBe(await fieldDate(page, `${thisYear + 3}-06-30`));
  });
});

describe("closing and reopening", () => {
  it("closes the earliest open year once both reports have shown its figures", async () => {
    await seedBooks(["2024", "2025"]);
    await service.control("POST", "script", {
      method: "GET",
      path: "/v1/accounting/reports/balance-sheet",
      hold: true,
    });
    const page = await openYears();
    expect(await row(page, "2025-01-01").getByRole("button", { name: texts.close }).count()).toBe(0);
    await row(page, "2024-01-01").getByRole("button", { name: texts.close }).click();
    await panel(page)
      .getByRole("heading", { name: fill(texts.closingTitle, { year: "2024" }) })
      .waitFor();
    const figures = panel(page).getByTestId("closing-figures");
    const closeButton = panel(page).getByRole("button", { name: fill(texts.closeYear, { year: "2024" }) });
    await figures.getByText(await shownAmount(page, 200000)).waitFor();
    expect(await figures.textContent()).toContain(`${en.accounting.balanceSheet.totalAssets}…`);
    expect(await closeButton.isDisabled()).toBe(true);

    await service.control("POST", "release");
    await figures
      .getByText(await shownAmount(page, 1300000))
      .first()
      .waitFor();
    const figureTexts = await figures.locator("dt, dd").allTextContents();
    expect(figureTexts).toEqual([
      en.accounting.result.profit,
      await shownAmount(page, 200000),
      en.accounting.balanceSheet.totalAssets,
      await shownAmount(page, 1300000),
      en.accounting.balanceSheet.totalLiabilities,
      await shownAmount(page, 1300000),
    ]);
    await closeButton.click();
    await row(page, "2024-01-01").getByText(texts.closed, { exact: true }).waitFor();
    expect(await panel(page).count()).toBe(0);
    expect(await row(page, "2024-01-01").textContent()).toContain("Closed on ");
    expect(await row(page, "2024-01-01").textContent()).toContain(" by you");
    expect((await posts()).at(-1)).toEqual({ path: "/v1/accounting/fiscal-years/2024-01-01/close" });
    // the next year is now the one to close, and the closed one can be checked and reopened
    await row(page, "2025-01-01").getByRole("button", { name: texts.close }).waitFor();
    await row(page, "2024-01-01").getByRole("button", { name: texts.reopen }).waitFor();
    await row(page, "2024-01-01").getByRole("button", { name: texts.check }).waitFor();
  });

  it("reopens only the latest closed year, with a reason that is more than blanks", async () => {
    await seedBooks(["2024", "2025"]);
    await yearAction("2024-01-01", "close");
    await yearAction("2025-01-01", "close");
    const page = await openYears();
    expect(await row(page, "2024-01-01").getByRole("button", { name: texts.reopen }).count()).toBe(0);
    await row(page, "2025-01-01").getByRole("button", { name: texts.reopen }).click();
    const reopen = panel(page).getByRole("button", { name: texts.reopen });
    await panel(page).getByLabel(texts.reason).fill("   ");
    expect(await reopen.isDisabled()).toBe(true);
    await panel(page).getByLabel(texts.reason).fill(" Late invoice");
    await reopen.click();
    await row(page, "2025-01-01").getByText("« Late invoice»").waitFor();
    expect(await row(page, "2025-01-01").textContent()).toContain("Reopened on ");
    expect((await posts()).at(-1)).toEqual({
      path: "/v1/accounting/fiscal-years/2025-01-01/reopen",
      body: { reason: " Late invoice" },
    });
  });
});

describe("the closing check", () => {
  it("says whether the journal still matches the closing, and when the year was reopened since", async () => {
    await seedBooks(["2024", "2025"]);
    await yearAction("2024-01-01", "close");
    await yearAction("2025-01-01", "close");
    await yearAction("2025-01-01", "reopen", { reason: "Late invoice" });
    const page = await openYears();

    await row(page, "2024-01-01").getByRole("button", { name: texts.check }).click();
    await panel(page).getByText(texts.matches).waitFor();
    const { body: closing } = (await service.call(
      "token-anna",
      "GET",
      "/accounting/fiscal-years/2024-01-01/closing",
    )) as { body: { closing: { fingerprint: string } } };
    const fingerprint = panel(page).getByText(`${closing.closing.fingerprint.slice(0, 16)}…`);
    expect(await fingerprint.getAttribute("title")).toBe(closing.closing.fingerprint);
    expect(await panel(page).textContent()).toContain(`${texts.entries}3`);
    expect(await panel(page).getByText(texts.reopenedNote).count()).toBe(0);

    await service.call("token-anna", "POST", "/accounting/entries", {
      date: "2025-03-01",
      description: "Late invoice",
      postings: [line("1020", "debit", 5000), line("3000", "credit", 5000)],
    });
    await row(page, "2025-01-01").getByRole("button", { name: texts.check }).click();
    await panel(page).getByText(texts.differs).waitFor();
    await panel(page).getByText(texts.reopenedNote).waitFor();
    await panel(page).getByRole("button", { name: en.common.close }).click();
    expect(await panel(page).count()).toBe(0);
  });
});

describe("a user who is no administrator", () => {
  it("sees the years, who closed them and their checks, but no add, close or reopen controls", async () => {
    await seedBooks(["2024", "2025"]);
    await yearAction("2024-01-01", "close");
    const page = await openYears("token-ueli");
    await row(page, "2024-01-01").getByText("by Anna Brunner").waitFor();
    await row(page, "2024-01-01").getByRole("button", { name: texts.check }).waitFor();
    for (const name of [texts.addFirst, texts.addNext, texts.close, texts.reopen]) {
      expect(await page.getByRole("button", { name, exact: true }).count()).toBe(0);
    }
  });
});
