// The VAT return in a real browser against the stand-in's first quarter of 2025: its figures and
// checks, an income account coded on the spot, submitting with the lock it puts on the period,
// reopening, and who is offered what.
import { beforeEach, describe, expect, inject, it } from "vitest";
import type { Page } from "playwright-core";
import en from "../../../apps/desktop/ui/i18n/en.json";
import vat from "../../stand-ins/service/fixtures/vat.json";
import type { LoggedRequest } from "../../stand-ins/service/controls";
import type { Fixture } from "../../stand-ins/service/store";
import { service, useSuiteBrowser } from "./browser";
import { installNativeFake } from "./nativeFake";

const browser = useSuiteBrowser();
beforeEach(() => service.control("POST", "seed", vat as unknown as Fixture));

const texts = en.accounting.vat;
const Q1 = { from: "2025-01-01", to: "2025-03-31" };
const Q2 = { from: "2025-04-01", to: "2025-06-30" };

async function openVat(token = "token-anna"): Promise<Page> {
  const page = await browser.context.newPage();
  await installNativeFake(page, { token, signedIn: true });
  await page.addInitScript(() => localStorage.setItem("vantorix.language", "en"));
  await page.goto(`${inject("pageOrigin")}/accounting/vat`);
  await page.getByRole("heading", { name: texts.title, exact: true }).waitFor();
  return page;
}

/** Picks a quarter of 2025 through the year and period selects. */
async function showQuarter(page: Page, n: number): Promise<void> {
  await page.getByRole("combobox", { name: texts.year, exact: true }).selectOption("2025");
  await page.getByRole("combobox", { name: texts.period, exact: true }).selectOption({ label: `Q${n} 2025` });
  await page.getByTestId("vat-figures").waitFor();
}

const money = (page: Page, amount: number) =>
  page.evaluate(
    (value) => new Intl.NumberFormat("en-CH", { minimumFractionDigits: 2, maximumFractionDigits: 2 }).format(value),
    amount / 100,
  );
const figureRow = (page: Page, figure: string) => page.getByTestId(`vat-figure-${figure}`);
const logged = async () => (await service.log()) as LoggedRequest[];
const posted = async (path: string) =>
  (await logged())
    .filter((entry) => ["POST", "PUT"].includes(entry.method) && entry.path === `/v1${path}`)
    .map((entry) => entry.body);
const submitQ = (period: { from: string; to: string }, payable: number) =>
  service.call("token-anna", "POST", "/accounting/vat/returns", { ...period, payable });

describe("the VAT return", () => {
  it("shows a period's figures by section with the checks beside them", async () => {
    const page = await openVat();
    await showQuarter(page, 1);
    const rows: [string, string, number][] = [
      ["200", texts.figures["200"], 160000],
      ["220", texts.figures["220"], 50000],
      ["299", texts.figures["299"], 110000],
      ["303", `${en.accounting.vatCodes.standard} 8.1\u00a0%`, 8100],
      ["313", `${en.accounting.vatCodes.reduced} 2.6\u00a0%`, 260],
      ["399", texts.figures["399"], 8360],
      ["400", texts.figures["400"], 1620],
      ["479", texts.figures["479"], 1620],
      ["500", texts.figures["500"], 6740],
    ];
    for (const [figure, label, amount] of rows) {
      const cells = figureRow(page, figure).locator("td");
      expect(await cells.nth(1).textContent()).toBe(label);
      expect(await cells.nth(figure === "200" || figure === "220" || figure === "299" ? 2 : 3).textContent()).toBe(
        await money(page, amount),
      );
    }
    expect(await figureRow(page, "303").locator("td").nth(2).textContent()).toBe(await money(page, 100000));
    expect(await figureRow(page, "510").count()).toBe(0);

    const checks = page.getByTestId("vat-checks");
    await checks.getByText("5 entries in the period.").waitFor();
    await page.getByTestId("vat-untagged").getByText("Übrige Erlöse").waitFor();
    const difference = texts.difference
      .replace("{{booked}}", await money(page, 8361))
      .replace("{{computed}}", await money(page, 8360))
      .replace("{{difference}}", await money(page, 1));
    expect(await page.getByTestId("vat-difference").textContent()).toBe(difference);
    expect(
      (await logged()).some((entry) => entry.path === "/v1/accounting/vat/return?from=2025-01-01&to=2025-03-31"),
    ).toBe(true);
  });

  it("marks a taxed line whose rate Switzerland doesn't have", async () => {
    const sale = {
      date: "2025-05-02",
      description: "Alter Satz",
      postings: [
        { account: "1020", debit: 10800 },
        { account: "3000", credit: 10000, vat: { code: "standard", rate: 800 } },
        { account: "2200", credit: 800 },
      ],
    };
    expect((await service.call("token-anna", "POST", "/accounting/entries", sale)).status).toBe(200);
    const page = await openVat();
    await showQuarter(page, 2);
    expect(await figureRow(page, "?").locator("td").nth(1).textContent()).toBe(
      `${en.accounting.vatCodes.standard} 8\u00a0%`,
    );
    await page.getByTestId("vat-checks").getByText(texts.unknownRate).waitFor();
  });

  it("gives an income account without a code its VAT code on the spot", async () => {
    const page = await openVat();
    await showQuarter(page, 1);
    const save = page.getByRole("button", { name: texts.saveCode });
    expect(await save.isDisabled()).toBe(true);
    await page.getByRole("combobox", { name: texts.codeOf.replace("{{account}}", "3600") }).selectOption("outside");
    await save.click();
    await expect.poll(() => page.getByTestId("vat-untagged").count()).toBe(0);
    expect(await posted("/accounting/accounts/a-3600")).toEqual([{ revision: 1, vatCode: "outside" }]);
  });

  it("submits the return with its net payable, and the locked period then refuses an entry touching VAT", async () => {
    const page = await openVat();
    await showQuarter(page, 1);
    await page.getByRole("button", { name: texts.submit }).click();
    const submitted = page.getByTestId("vat-submitted");
    await submitted.getByText(texts.locked).waitFor();
    expect(await submitted.textContent()).toContain(`Return no. 1, `);
    expect(await submitted.textContent()).toContain(` by ${en.accounting.fiscalYears.you}.`);
    expect(await posted("/accounting/vat/returns")).toEqual([{ ...Q1, payable: 6740 }]);
    const row = page.getByTestId("vat-history-row");
    await row.getByText("Q1 2025").waitFor();
    expect(await row.locator("td").nth(3).textContent()).toBe(await money(page, 6740));

    const manual = en.accounting.manualEntry;
    await page.goto(`${inject("pageOrigin")}/accounting/journal/new`);
    await page.getByLabel(en.accounting.journal.date, { exact: true }).fill("31.03.2025");
    await page.getByLabel(en.accounting.journal.description, { exact: true }).fill("Spätere Rechnung");
    const lines: [string, "debit" | "credit", string][] = [
      ["1020", "debit", "10.81"],
      ["3000", "credit", "10.00"],
      ["2200", "credit", "0.81"],
    ];
    for (const [index, [account, side, amount]] of lines.entries()) {
      if (index === 2) await page.getByRole("button", { name: manual.addLine }).click();
      const picker = page.getByRole("combobox", { name: manual.accountOf.replace("{{line}}", String(index + 1)) });
      await picker.fill(account);
      await picker.press("Escape");
      await page
        .getByLabel((side === "debit" ? manual.debitOf : manual.creditOf).replace("{{line}}", String(index + 1)), {
          exact: true,
        })
        .fill(amount);
    }
    await page.getByRole("button", { name: manual.book }).click();
    await page
      .getByText(en.errors.accounting.vatPeriodLocked.replace("{{from}}", "01.01.2025").replace("{{to}}", "31.03.2025"))
      .waitFor();
  });

  it("reopens the latest return with the reason typed, which then stands in the history", async () => {
    expect((await submitQ(Q1, 6740)).status).toBe(204);
    const page = await openVat();
    await showQuarter(page, 1);
    await page.getByTestId("vat-submitted").getByRole("button", { name: texts.reopen }).click();
    const reopen = page.getByTestId("vat-submitted").getByRole("button", { name: texts.reopen });
    expect(await reopen.isDisabled()).toBe(true);
    await page.getByLabel(texts.reason, { exact: true }).fill("Export vergessen ");
    await reopen.click();
    await page.getByTestId("vat-submit").waitFor();
    expect(await posted("/accounting/vat/returns/2025-01-01/reopen")).toEqual([{ reason: "Export vergessen " }]);
    const badge = page.getByTestId("vat-history-row").getByText(texts.reopened);
    await badge.waitFor();
    expect(await badge.locator("xpath=..").getAttribute("title")).toBe("Export vergessen");
  });

  it("offers reopening only on the latest return, and neither submitting nor reopening to a user who is no administrator", async () => {
    await submitQ(Q1, 6740);
    await submitQ(Q2, 810);
    const reopenCount = (page: Page) => page.getByRole("button", { name: texts.reopen }).count();

    const admin = await openVat();
    await showQuarter(admin, 1);
    await admin.getByTestId("vat-submitted").waitFor();
    expect(await reopenCount(admin)).toBe(0);
    await showQuarter(admin, 2);
    await admin.getByTestId("vat-submitted").getByRole("button", { name: texts.reopen }).waitFor();

    const user = await openVat("token-dora");
    await showQuarter(user, 2);
    await user.getByTestId("vat-submitted").waitFor();
    expect(await reopenCount(user)).toBe(0);
    await showQuarter(user, 3);
    await user.getByTestId("vat-checks").waitFor();
    expect(await user.getByTestId("vat-submit").count()).toBe(0);
  });
});
