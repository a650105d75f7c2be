// The demo company of `make run` in a real browser: an invoice issued there reaches the journal,
// the debtors' ledger and the trial balance; a payment and its cancellation are both posted; an
// invoice issued while the debtors role has no account waits until the chart is fixed; the late
// invoice's reminder carries sender, recipient and a QR-bill that decodes; home names the late
// customers and owes what the books say.
import { beforeEach, describe, expect, it } from "vitest";
import { inject } from "vitest";
import type { Page } from "playwright-core";
import { readPdf } from "../../support/pdfInspect";
import { decodeQrCodes } from "../../support/qrCodes";
import en from "../../../apps/desktop/ui/i18n/en.json";
import { demoCompany } from "../../stand-ins/service/demo";
import { installNativeFake, savedFiles } from "./nativeFake";
import { service, useSuiteBrowser } from "./browser";

const browser = useSuiteBrowser();
const demo = demoCompany();
const today = new Date().toISOString().slice(0, 10);

interface Invoice {
  id: string;
  number?: string;
  status: string;
  creditFor?: string;
  credited?: number;
  totals: { netTotal: number; vatTotal: number; grossTotal: number };
  customer?: { name: string };
  reminders?: unknown[];
  payment?: { iban: string; reference: string };
}
interface Account {
  id: string;
  number: string;
  role?: string;
  revision: number;
}

async function get<T>(path: string): Promise<T> {
  const answer = await service.call("token-anna", "GET", path);
  expect(answer.status, path).toBe(200);
  return answer.body as T;
}

beforeEach(async () => {
  await service.control("POST", "seed", demo);
});

async function open(path: string): Promise<Page> {
  const page = await browser.context.newPage();
  await installNativeFake(page, { token: "token-anna", signedIn: true, answers: { save_file: { value: true } } });
  await page.addInitScript(() => localStorage.setItem("vantorix.language", "en"));
  await page.goto(`${inject("pageOrigin")}${path}`);
  return page;
}

/** Amounts as shown in en-CH, group marks left out. */
const plain = (text: string | null) => (text ?? "").replace(/[\s\u00a0\u202f’']/g, "");
const francs = (cents: number) => (cents / 100).toFixed(2);

const draftOf = async () => (await get<Invoice[]>("/billing/invoices")).find((invoice) => invoice.status === "draft")!;
const debtorsBalance = async () =>
  (await get<{ lines: { accountNo: string; balance: number }[] }>(`/accounting/trial-balance?to=${today}`)).lines.find(
    (line) => line.accountNo === "1100",
  )!.balance;

/** Issues a draft on its page, after the question, and answers its number. */
async function issueOnPage(id: string): Promise<{ page: Page; number: string }> {
  const page = await open(`/billing/invoices/${id}`);
  await page.getByRole("button", { name: en.billing.issue }).click();
  await page.getByTestId("invoice-confirm").getByRole("button", { name: en.billing.issue }).click();
  const heading = page.getByRole("heading", { name: /^Invoice \d{4}-\d{3}$/ });
  await heading.waitFor();
  return { page, number: (await heading.textContent())!.replace("Invoice ", "") };
}

/** The journal's entries found by a search, each opened: its description and its postings' cells. */
async function journalEntries(page: Page, search: string): Promise<{ description: string; postings: string[][] }[]> {
  await page.goto(`${inject("pageOrigin")}/accounting/journal`);
  await page.getByPlaceholder(en.accounting.journal.searchHint).fill(search);
  await expect.poll(() => page.getByTestId("journal-row").count(), { timeout: 15_000 }).toBeGreaterThan(0);
  const found: { description: string; postings: string[][] }[] = [];
  for (let index = 0; index < (await page.getByTestId("journal-row").count()); index += 1) {
    const row = page.getByTestId("journal-row").nth(index);
    const description = (await row.locator("td").nth(2).innerText()).replace(/\n/g, " · ");
    await row.click();
    const postings = page.getByTestId("entry-detail").getByTestId("entry-postings").locator("tbody tr");
    await postings.first().waitFor();
    const cells = await postings.evaluateAll((trs) =>
      trs.map((tr) => [...tr.querySelectorAll("td")].slice(0, 4).map((td) => td.textContent ?? "")),
    );
    found.push({
      description,
      postings: cells.map(([account, name, debit, credit]) => [account, name, plain(debit), plain(credit)]),
    });
    await row.click();
  }
  return found;
}

// Each test walks through several pages of a company of a whole year.
const walk = { timeout: 90_000 };

describe("the demo's books follow billing", walk, () => {
  it("books an invoice issued in the demo: its entry in the journal, the debtors' ledger and the trial balance, nothing awaiting posting", async () => {
    const draft = await draftOf();
    const before = await debtorsBalance();
    const { page, number } = await issueOnPage(draft.id);
    const issued = await get<Invoice>(`/billing/invoices/${draft.id}`);
    const { netTotal, vatTotal, grossTotal } = issued.totals;

    expect(await journalEntries(page, number)).toEqual([
      {
        description: `Rechnung ${number} · Bergbahn Niesen AG`,
        postings: [
          ["1100", "Forderungen aus Lieferungen und Leistungen", francs(grossTotal), ""],
          ["3400", "Dienstleistungserlöse", "", francs(netTotal)],
          ["2200", "Geschuldete MWST", "", francs(vatTotal)],
          ...(grossTotal !== netTotal + vatTotal
            ? [["3806", "Rundungsdifferenzen", "", francs(grossTotal - netTotal - vatTotal)]]
            : []),
        ],
      },
    ]);

    // The ledger draws the lines in view; today's invoice is its last line, above the total.
    await page.goto(`${inject("pageOrigin")}/accounting/ledger/1100`);
    await page.getByTestId("ledger-total").scrollIntoViewIfNeeded();
    const line = page.getByTestId("ledger-line").filter({ hasText: number });
    await line.waitFor();
    expect((await line.locator("td").allTextContents()).map(plain).slice(4, 6)).toEqual([francs(grossTotal), ""]);

    await page.goto(`${inject("pageOrigin")}/accounting/trial-balance?to=${today}`);
    const debtors = page.getByTestId("trial-balance-line").filter({ has: page.getByText("1100", { exact: true }) });
    await debtors.waitFor();
    expect(plain((await debtors.locator("td").allTextContents()).at(-1) ?? "")).toBe(francs(before + grossTotal));

    await page.goto(`${inject("pageOrigin")}/accounting/postings`);
    await page.getByText(en.accounting.postings.allPosted).waitFor();
  });

  it("books a payment recorded by hand and reverses it when cancelled", async () => {
    const invoices = await get<Invoice[]>("/billing/invoices");
    // The osteria's latest invoice, partly paid and late.
    const late = invoices
      .filter((invoice) => invoice.customer?.name === "Vecchia Osteria Sagl" && invoice.status === "issued")
      .at(-1)!;
    const page = await open(`/billing/invoices/${late.id}`);
    await page.getByRole("button", { name: en.billing.payments.record }).click();
    const amount = await page.getByLabel(en.billing.payments.amount.replace("{{currency}}", "CHF")).inputValue();
    await page.getByRole("button", { name: en.billing.payments.save, exact: true }).click();
    // The row of the payment just recorded, beside the one that came from the bank.
    const shownAmount = new RegExp(amount.replace(/^(\d+)(\d{3})\./, "$1.$2\\."));
    await page
      .locator("tr")
      .filter({ hasText: shownAmount })
      .getByRole("button", { name: /^Cancel the payment of / })
      .click();
    await page.getByRole("button", { name: en.billing.payments.cancel, exact: true }).click();
    const cancelled = async () =>
      (await get<{ deletedAt?: string; bankTransaction?: unknown; amount: number }[]>("/billing/payments")).filter(
        (one) => one.deletedAt,
      );
    await expect
      .poll(async () => (await cancelled()).map((one) => [one.amount, one.bankTransaction]))
      .toEqual([[Math.round(Number(amount) * 100), undefined]]);

    const sides = [
      ["1020", "Bank", amount, ""],
      ["1100", "Forderungen aus Lieferungen und Leistungen", "", amount],
    ];
    const entries = await journalEntries(page, `${late.number} ${amount}`);
    expect(entries).toEqual([
      {
        description: `Stornierte Zahlung Rechnung ${late.number} · Vecchia Osteria Sagl`,
        postings: sides.map(([account, name, debit, credit]) => [account, name, credit, debit]),
      },
      { description: `Zahlung Rechnung ${late.number} · Vecchia Osteria Sagl`, postings: sides },
    ]);
  });

  it("keeps an invoice issued while the debtors role has no account waiting with the reason, and posts it once the role is back", async () => {
    const debtors = (await get<Account[]>("/accounting/accounts")).find((account) => account.role === "debtors")!;
    await service.call("token-anna", "PUT", `/accounting/accounts/${debtors.id}`, {
      revision: debtors.revision,
      role: null,
    });
    const { page, number } = await issueOnPage((await draftOf()).id);

    await page.goto(`${inject("pageOrigin")}/accounting/postings`);
    const waiting = page.getByTestId("pending-invoices").locator("tbody tr").filter({ hasText: number });
    await waiting.waitFor();
    expect(await waiting.locator("td").nth(2).textContent()).toBe(
      en.errors.accounting.roleMissing.replace("{{role}}", en.accounting.roles.debtors),
    );

    await service.call("token-anna", "PUT", `/accounting/accounts/${debtors.id}`, {
      revision: debtors.revision + 1,
      role: "debtors",
    });
    await waiting.getByRole("button", { name: en.accounting.postings.post }).click();
    await page.getByText(en.accounting.postings.allPosted).waitFor();
    expect((await journalEntries(page, number)).map((entry) => entry.postings[0].slice(0, 1))).toEqual([["1100"]]);
  });
});

describe("the demo's late invoices", walk, () => {
  it("print the reminder with sender, recipient and a QR-bill that decodes", async () => {
    const invoices = await get<Invoice[]>("/billing/invoices");
    const reminded = invoices.find((invoice) => invoice.reminders?.length)!;
    const page = await open(`/billing/invoices/${reminded.id}`);
    await page.getByTestId("reminder-1").getByRole("button", { name: en.billing.pdf.button }).click();
    await page.getByTestId("reminder-1").getByText(en.billing.pdfSaved).waitFor();
    const [{ bytes }] = await savedFiles(page);

    const text = (await readPdf(bytes)).pages[0].items.map((item) => item.text).join("\n");
    for (const expected of [
      "Alpenblick Schreinerei GmbH",
      "Bahnhofstrasse 12",
      "3600 Thun",
      "Claire Dubois",
      "Rue du Lac 4",
      "1003 Lausanne",
    ])
      expect(text).toContain(expected);

    const [qr] = decodeQrCodes(bytes, "demo-reminder");
    expect(qr).toMatchObject({ ibanValid: true, referenceValid: true });
    const payload = qr.codes[0].split("\n");
    expect(payload.slice(0, 3)).toEqual(["SPC", "0200", "1"]);
    expect(payload[3]).toBe(reminded.payment!.iban);
    expect(payload[5]).toBe("Alpenblick Schreinerei GmbH");
    expect(payload).toContain("Claire Dubois");
    // Nothing of it is paid yet: the whole gross is open.
    expect(payload).toContain(francs(reminded.totals.grossTotal));
    expect(payload).toContain(reminded.payment!.reference);
  });

  it("are named on home, which owes what the debtors account says", async () => {
    const page = await open("/");
    const late = page.getByTestId("late-invoices");
    await late.waitFor();
    const names = await late.locator("li").evaluateAll((items) => items.map((item) => item.textContent ?? ""));
    expect(names.some((name) => name.includes("Claire Dubois"))).toBe(true);
    expect(names.some((name) => name.includes("Vecchia Osteria Sagl"))).toBe(true);

    const owed = page
      .getByTestId("summary-card")
      .filter({ has: page.getByText(en.home.owed, { exact: true }) })
      .getByTestId("card-value");
    await expect.poll(async () => (await owed.textContent())?.includes("…")).toBe(false);
    expect(plain(await owed.textContent())).toBe(`CHF${francs(await debtorsBalance())}`);
    await page.getByText(en.home.profit, { exact: true }).waitFor();
  });
});

describe("the demo's VAT return", walk, () => {
  it("opens on the quarter to submit with its turnover, input VAT on material and on investments, and no income left without a code", async () => {
    const page = await open("/accounting/vat");
    await page.getByTestId("vat-figures").waitFor();
    await page.getByTestId("vat-checks").waitFor();
    const shown = async (figure: string) =>
      plain(await page.getByTestId(`vat-figure-${figure}`).locator("td").last().textContent());
    expect(Number(await shown("303"))).toBeGreaterThan(0);
    expect(Number(await shown("400"))).toBeGreaterThan(0);
    expect(Number(await shown("405"))).toBeGreaterThan(0);
    expect(await page.getByTestId("vat-untagged").count()).toBe(0);
  });
});
