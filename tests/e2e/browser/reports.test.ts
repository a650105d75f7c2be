// The three reports in a real browser against the service stand-in's books, their chart given
// types and two groups: figures and totals beside the year before, the trial balance's values,
// the ledger links carrying the period, and the PDF handed to the native save command.
import { readFileSync } from "node:fs";
import { beforeEach, describe, expect, it } from "vitest";
import { inject } from "vitest";
import type { Locator, Page } from "playwright-core";
import { readPdf } from "../../support/pdfInspect";
import en from "../../../apps/desktop/ui/i18n/en.json";
import type { Fixture } from "../../stand-ins/service/store";
import { service, useSuiteBrowser } from "./browser";
import { holdReads } from "./heldReads";
import { argumentsOf, installNativeFake, savedFiles, setAnswer, type NativeAnswer } from "./nativeFake";

const browser = useSuiteBrowser();
const texts = en.accounting;

const typeOf: Record<string, string> = {
  "1020": "asset",
  "1021": "asset",
  "1100": "asset",
  "1400": "asset",
  "1401": "equity",
  "2000": "liability",
  "2200": "liability",
  "2800": "equity",
  "2801": "equity",
  "3200": "income",
  "6950": "income",
  "4000": "expense",
  "6000": "expense",
  "6940": "expense",
};
const groupOf: Record<string, string> = {
  "1020": "a-1",
  "1021": "a-1",
  "1100": "a-1",
  "1400": "a-1",
  "2000": "a-2",
  "2200": "a-2",
};

/** The books fixture with a typed chart: the current assets and the creditors in a group each. */
function typedBooks(): Fixture {
  const fixture = JSON.parse(
    readFileSync(new URL("../../stand-ins/service/fixtures/books.json", import.meta.url), "utf8"),
  ) as Fixture;
  const records = fixture.tenants[0].records!;
  records.accounts = [
    { id: "a-1", number: "1", name: "Umlaufvermögen", group: true, revision: 1 },
    { id: "a-2", number: "2", name: "Kurzfristiges Fremdkapital", group: true, revision: 1 },
    ...records.accounts.map((account) => {
      const number = String(account.number);
      return { ...account, type: typeOf[number], ...(groupOf[number] ? { parentId: groupOf[number] } : {}) };
    }),
  ];
  return fixture;
}

beforeEach(async () => {
  await service.control("POST", "seed", typedBooks());
});

async function openPage(
  address: string,
  answers: Record<string, NativeAnswer> = {},
  before?: (page: Page) => Promise<void>,
): Promise<Page> {
  const page = await browser.context.newPage();
  await before?.(page);
  await installNativeFake(page, { token: "token-anna", signedIn: true, answers });
  await page.addInitScript(() => localStorage.setItem("vantorix.language", "en"));
  await page.goto(`${inject("pageOrigin")}${address}`);
  return page;
}

/** An amount as digits, point and sign, whatever the locale groups with. */
const plain = (text: string) => text.replace(/\u2212/g, "-").replace(/[^\d.-]/g, "");

/** A report table by its heading, each row as its label and its values. */
const reportTable = (page: Page, heading: string) =>
  page.locator("table").filter({ has: page.getByRole("columnheader", { name: heading, exact: true }) });

async function tableRows(table: Locator): Promise<string[][]> {
  const rows = await table
    .getByTestId("report-row")
    .evaluateAll((trs) => trs.map((tr) => [...tr.querySelectorAll("td")].map((td) => td.textContent ?? "")));
  return rows.map(([label, ...values]) => [label, ...values.map(plain)]);
}

async function columnTitles(table: Locator): Promise<string[]> {
  return (await table.locator("th").allTextContents()).slice(1);
}

/** The texts the first page draws after the title, in order: the subtitle lines, then the first table's heading. */
function pdfTextsAfterTitle(pdf: Awaited<ReturnType<typeof readPdf>>, title: string, count: number): string[] {
  const texts = pdf.pages[0].items.map((item) => item.text).filter((text) => text.trim() !== "");
  const start = texts.indexOf(title) + 1;
  return texts.slice(start, start + count);
}

const reportPaths = async (path: string) =>
  (await service.log())
    .filter((entry) => entry.method === "GET" && entry.path.startsWith(path))
    .map((entry) => entry.path);

describe("the balance sheet", () => {
  it("shows the day beside the close of the fiscal year before, the earlier loss unallocated, both sides balancing", async () => {
    const page = await openPage("/accounting/balance-sheet?at=2025-06-30");
    const assets = reportTable(page, texts.balanceSheet.assets);
    await assets.waitFor();
    expect(await columnTitles(assets)).toEqual(["30.06.2025", "31.12.2024"]);
    expect(await tableRows(assets)).toEqual([
      ["1 Umlaufvermögen", "51177.31", "53393.84"],
      ["1020 Bank", "40499.34", "40506.34"],
      ["1021 Bank EUR", "6140.47", "5200.00"],
      ["1100 Forderungen aus Lieferungen und Leistungen", "0.00", "0.00"],
      ["1400 Gold", "4537.50", "7687.50"],
      [texts.balanceSheet.totalAssets, "51177.31", "53393.84"],
    ]);
    expect(await tableRows(reportTable(page, texts.balanceSheet.liabilities))).toEqual([
      ["2 Kurzfristiges Fremdkapital", "-1591.00", "-1591.00"],
      ["2000 Verbindlichkeiten aus Lieferungen und Leistungen", "-2400.00", "-2400.00"],
      ["2200 Geschuldete MWST", "809.00", "809.00"],
      ["1401 Gold Gegenkonto", "4537.50", "7687.50"],
      ["2800 Stammkapital", "45000.00", "45000.00"],
      ["2801 Eigenkapital EUR", "7600.00", "7600.00"],
      // the first year's loss, not yet allocated, is carried in 2025 only
      [texts.balanceSheet.priorResult, "-5302.66", "0.00"],
      // a profit in 2025, a loss in the first year
      [texts.result.result, "933.47", "-5302.66"],
      [texts.balanceSheet.totalLiabilities, "51177.31", "53393.84"],
    ]);
    expect(await reportPaths("/v1/accounting/reports/balance-sheet")).toEqual([
      "/v1/accounting/reports/balance-sheet?at=2025-06-30&valuedIn=CHF&valuation=booked",
      "/v1/accounting/reports/balance-sheet?at=2024-12-31&valuedIn=CHF&valuation=booked",
    ]);
  });

  it("asks the comparison column in the first slot that the fiscal years free, the archived units after it", async () => {
    let reads!: Awaited<ReturnType<typeof holdReads>>;
    const page = await openPage("/accounting/balance-sheet?at=2025-06-30", {}, async (opened) => {
      reads = await holdReads(opened, "/accounting/");
    });
    const current = "/accounting/reports/balance-sheet?at=2025-06-30&valuedIn=CHF&valuation=booked";
    // Four slots: the page's other reads wait behind these four.
    await expect.poll(() => reads.sent.length).toBe(4);
    await page.waitForTimeout(200);
    expect([...reads.sent].sort()).toEqual(
      ["/accounting/currencies", "/accounting/fiscal-years", current, "/accounting/units"].sort(),
    );
    await reads.release("/accounting/fiscal-years");
    await expect.poll(() => reads.sent.length).toBe(5);
    expect(reads.sent[4]).toBe("/accounting/reports/balance-sheet?at=2024-12-31&valuedIn=CHF&valuation=booked");
    await reads.releaseAll();
    await expect.poll(() => reads.sent.length).toBe(6);
    expect(reads.sent[5]).toBe("/accounting/units?deleted=true");
    await reportTable(page, texts.balanceSheet.assets).waitFor();
    await page.close();
  });

  it("drops the comparison when switched off and opens an account's ledger for the year up to the day", async () => {
    const page = await openPage("/accounting/balance-sheet?at=2025-06-30");
    const assets = reportTable(page, texts.balanceSheet.assets);
    await assets.waitFor();
    await page.getByLabel(texts.report.compare).uncheck();
    await expect.poll(() => columnTitles(assets)).toEqual(["30.06.2025"]);

    await assets.getByRole("link", { name: "1020 Bank" }).click();
    await expect
      .poll(() => new URL(page.url()).pathname + new URL(page.url()).search)
      .toBe("/accounting/ledger/1020?from=2025-01-01&to=2025-06-30&back=balance-sheet");
    await page.getByTestId("ledger-total").waitFor();
    expect(await page.locator("a[href='/accounting/balance-sheet?at=2025-06-30']").textContent()).toBe(
      en.accounting.nav.balanceSheet,
    );
  });

  it("at the day's rate, lists each column's holdings that have no price on its day", async () => {
    const page = await openPage("/accounting/balance-sheet?at=2025-06-30");
    await reportTable(page, texts.balanceSheet.assets).waitFor();
    await page.getByLabel(texts.valuation.basis).selectOption("closing");
    const notices = page.getByTestId("unvalued-notice");
    await expect.poll(() => notices.count()).toBe(2);
    expect(await notices.first().locator("p").textContent()).toBe(
      texts.valuation.unvaluedHelp.replace("{{date}}", "30.06.2025"),
    );
    const held = await notices
      .first()
      .locator("tbody tr")
      .evaluateAll((trs) => trs.map((tr) => [...tr.querySelectorAll("td")].map((td) => td.textContent ?? "")));
    expect(held.map(([account, quantity, unit]) => [account, plain(quantity), unit])).toEqual([
      ["1021", "6500.50", "EUR"],
      ["2801", "-8000.00", "EUR"],
      ["2000", "2500.00", "EUR"],
      ["1400", "75.000", "GOLD"],
      ["1401", "-75.000", "GOLD"],
    ]);
    expect(await notices.nth(1).locator("p").textContent()).toBe(
      texts.valuation.unvaluedHelp.replace("{{date}}", "31.12.2024"),
    );
  });

  it("saves its PDF through the native save command, says nothing when cancelled and shows a failure", async () => {
    const page = await openPage("/accounting/balance-sheet?at=2025-06-30", { save_file: { value: true } });
    await reportTable(page, texts.balanceSheet.assets).waitFor();
    const button = page.getByRole("button", { name: texts.report.pdf });
    await button.click();
    await page.getByText(texts.report.saved).waitFor();
    const [saved] = await savedFiles(page);
    expect(saved.name).toBe("Balance sheet 2025-06-30.pdf");
    expect(String.fromCharCode(...saved.bytes.slice(0, 5))).toBe("%PDF-");
    const pdf = await readPdf(saved.bytes);
    expect(pdf.title).toBe("Balance sheet · Alpenblick Schreinerei GmbH");
    expect(pdfTextsAfterTitle(pdf, "Balance sheet", 6)).toEqual([
      "At 30.06.2025",
      "Amounts in CHF",
      texts.valuation.booked,
      texts.balanceSheet.assets,
      "30.06.2025",
      "31.12.2024",
    ]);

    await setAnswer(page, "save_file", { value: false });
    await button.click();
    await expect.poll(async () => (await argumentsOf(page, "save_file")).length).toBe(2);
    await expect.poll(() => button.isEnabled()).toBe(true);
    expect(await page.getByText(texts.report.saved).count()).toBe(0);

    await setAnswer(page, "save_file", { reject: "No space left on device (os error 28)" });
    await button.click();
    await page
      .getByText(en.errors.common.saveFailed.replace("{{reason}}", "No space left on device (os error 28)"))
      .waitFor();
  });
});

describe("the income statement", () => {
  it("compares a fiscal year with the one before, accounts of the earlier year after the current ones", async () => {
    const page = await openPage("/accounting/income-statement?from=2025-01-01&to=2025-12-31", {
      save_file: { value: true },
    });
    const income = reportTable(page, texts.incomeStatement.income);
    await income.waitFor();
    expect(await page.getByLabel(texts.fiscalYears.year).inputValue()).toBe("2025-01-01");
    expect(await columnTitles(income)).toEqual(["2025", "01.07.2023 – 31.12.2024"]);
    expect(await tableRows(income)).toEqual([
      ["3200 Handelserlöse", "940.47", "10000.00"],
      ["6950 Finanzertrag", "", "12.34"],
    ]);
    expect(await tableRows(reportTable(page, texts.incomeStatement.expenses))).toEqual([
      ["6940 Bankspesen", "7.00", "15.00"],
      ["4000 Materialaufwand", "", "12500.00"],
      ["6000 Raumaufwand", "", "2800.00"],
      [texts.incomeStatement.exchangeResult, "0.00", "0.00"],
      [texts.result.result, "933.47", "-5302.66"],
    ]);

    await page.getByRole("button", { name: texts.report.pdf }).click();
    await page.getByText(texts.report.saved).waitFor();
    const [saved] = await savedFiles(page);
    expect(saved.name).toBe("Income statement 2025-01-01 2025-12-31.pdf");
    const pdf = await readPdf(saved.bytes);
    expect(pdfTextsAfterTitle(pdf, "Income statement", 3)).toEqual([
      "From 01.01.2025 to 31.12.2025",
      "Amounts in CHF",
      texts.incomeStatement.income,
    ]);

    await reportTable(page, texts.incomeStatement.expenses).getByRole("link", { name: "6940 Bankspesen" }).click();
    await expect.poll(() => new URL(page.url()).search).toBe("?from=2025-01-01&to=2025-12-31&back=income-statement");
  });

  it("takes a chosen fiscal year into the address, and shows nothing to save for a period without figures", async () => {
    const page = await openPage("/accounting/income-statement?from=2022-01-01&to=2022-12-31");
    await page.getByText(en.common.empty).waitFor();
    expect(await page.getByLabel(texts.fiscalYears.year).inputValue()).toBe("");
    expect(await page.getByRole("button", { name: texts.report.pdf }).isDisabled()).toBe(true);

    await page.getByLabel(texts.fiscalYears.year).selectOption({ label: "01.07.2023 – 31.12.2024" });
    await expect.poll(() => new URL(page.url()).search).toBe("?from=2023-07-01&to=2024-12-31");
    // the first fiscal year compares with the same dates a year earlier, which hold nothing
    await expect
      .poll(() => columnTitles(reportTable(page, texts.incomeStatement.income)))
      .toEqual(["01.07.2023 – 31.12.2024", "01.07.2022 – 31.12.2023"]);
    expect(await tableRows(reportTable(page, texts.incomeStatement.expenses))).toContainEqual([
      texts.result.loss,
      "5302.66",
      "0.00",
    ]);
  });
});

describe("the trial balance", () => {
  const lines = (page: Page) => page.getByTestId("trial-balance-line");
  const cells = (page: Page) =>
    lines(page).evaluateAll((trs) => trs.map((tr) => [...tr.querySelectorAll("td")].map((td) => td.textContent ?? "")));

  it("lists each account's movements per unit over the period, and its value once a currency is chosen", async () => {
    const page = await openPage("/accounting/trial-balance?from=2025-01-01&to=2025-12-31");
    await lines(page).first().waitFor();
    expect(
      (await cells(page)).map(([account, name, unit, ...amounts]) => [account, name, unit, ...amounts.map(plain)]),
    ).toEqual([
      ["1020", "Bank", "CHF", "0.00", "7.00", "-7.00"],
      ["1021", "Bank EUR", "EUR", "1000.50", "0.00", "1000.50"],
      ["1400", "Gold", "GOLD", "0.000", "50.000", "-50.000"],
      ["1401", "Gold Gegenkonto", "GOLD", "50.000", "0.000", "50.000"],
      ["3200", "Handelserlöse", "EUR", "0.00", "1000.50", "-1000.50"],
      ["6940", "Bankspesen", "CHF", "7.00", "0.00", "7.00"],
    ]);
    expect(await page.getByLabel(texts.valuation.basis).count()).toBe(0);

    await page.getByLabel(texts.valuation.valuedIn).selectOption("CHF");
    await page.getByRole("columnheader", { name: texts.valuation.value.replace("{{currency}}", "CHF") }).waitFor();
    expect((await cells(page)).map((row) => plain(row[6]))).toEqual([
      "-7.00",
      "940.47",
      "-3150.00",
      "3150.00",
      "-940.47",
      "7.00",
    ]);

    // at the day's rate neither EUR nor gold has a price: those lines end the list either way
    await page.getByLabel(texts.valuation.basis).selectOption("closing");
    await page.getByTestId("unvalued-units").waitFor();
    expect(await page.getByTestId("unvalued-units").textContent()).toBe(
      texts.valuation.unvaluedUnits.replace("{{date}}", "31.12.2025").replace("{{units}}", "EUR, GOLD"),
    );
    const valueHeader = page.getByRole("button", { name: texts.valuation.value.replace("{{currency}}", "CHF") });
    await valueHeader.click();
    await valueHeader.click();
    await expect
      .poll(async () => (await cells(page)).map((row) => row[0]))
      .toEqual(["6940", "1020", "3200", "1021", "1400", "1401"]);
    const noPrice = texts.valuation.noPrice;
    expect((await cells(page)).map((row) => (row[6] === noPrice ? row[6] : plain(row[6])))).toEqual([
      "7.00",
      "-7.00",
      "-940.47",
      noPrice,
      noPrice,
      noPrice,
    ]);
    expect(await reportPaths("/v1/accounting/trial-balance")).toEqual([
      "/v1/accounting/trial-balance?from=2025-01-01&to=2025-12-31",
      "/v1/accounting/trial-balance?from=2025-01-01&to=2025-12-31&valuedIn=CHF&valuation=booked",
      "/v1/accounting/trial-balance?from=2025-01-01&to=2025-12-31&valuedIn=CHF&valuation=closing",
    ]);
  });

  it("opens a line's ledger in its unit over the period", async () => {
    const page = await openPage("/accounting/trial-balance?to=2025-12-31");
    await lines(page).filter({ hasText: "Gold Gegenkonto" }).click();
    await expect
      .poll(() => new URL(page.url()).pathname + new URL(page.url()).search)
      .toBe("/accounting/ledger/1401?unit=GOLD&to=2025-12-31");
    await page.getByTestId("ledger-total").waitFor();
  });

  it("shows a failed load in place of the table", async () => {
    await service.control("POST", "script", {
      count: 10,
      method: "GET",
      path: "/v1/accounting/trial-balance",
      status: 403,
      body: { error: "common.forbidden" },
    });
    const page = await openPage("/accounting/trial-balance");
    await page.getByText(en.errors.common.forbidden).waitFor();
    expect(await lines(page).count()).toBe(0);
  });
});
