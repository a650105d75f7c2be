// The invoices and payments awaiting posting in a real browser against the service stand-in:
// why each waits, Post or Reverse, an item gone once posted, a refusal above the tables, and
// the page once everything is posted.
import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { inject } from "vitest";
import type { Page } from "playwright-core";
import en from "../../../apps/desktop/ui/i18n/en.json";
import type { Fixture } from "../../stand-ins/service/store";
import { useSuiteBrowser, service } from "./browser";
import { installNativeFake } from "./nativeFake";

const browser = useSuiteBrowser();
const postings = en.accounting.postings;
const books = JSON.parse(
  readFileSync(new URL("../../stand-ins/service/fixtures/books.json", import.meta.url), "utf8"),
) as Fixture;

const invoices = [
  { invoiceId: "inv-7", number: "2025-007", issuedAt: "2025-03-03T09:30:00Z" },
  {
    invoiceId: "inv-8",
    number: "2025-008",
    issuedAt: "2025-03-04T10:00:00Z",
    error: "accounting.roleMissing",
    details: { role: "debtors" },
  },
];
const payments = [
  {
    paymentId: "pay-3",
    invoiceNumber: "2025-003",
    customerName: "Bergbahn Niesen AG",
    date: "2025-03-10",
    amount: 108090,
    currency: "CHF",
    cancelled: false,
  },
  {
    paymentId: "pay-4",
    invoiceNumber: "2025-004",
    customerName: "Hotel Seeblick",
    date: "2025-03-11",
    amount: 54000,
    currency: "CHF",
    cancelled: true,
  },
];

/** The invoices and payments the items stand for; pay-4 was cancelled before it was ever posted. */
const lines = [{ description: "Tisch", quantity: 1, unitPrice: 100000, vatRate: 810, net: 100000 }];
const totals = {
  netTotal: 100000,
  vatTotal: 8100,
  grossTotal: 108100,
  rounding: 0,
  vatByRate: [{ rate: 810, base: 100000, amount: 8100 }],
};
const issued = (id: string, number: string, date: string) => ({
  id,
  number,
  status: "issued",
  date,
  customerId: "c-1",
  customer: { name: "Bergbahn Niesen AG" },
  currency: "CHF",
  lines,
  totals,
  revision: 1,
});
const billed = {
  invoices: [issued("inv-7", "2025-007", "2025-03-03"), issued("inv-8", "2025-008", "2025-03-04")],
  payments: [
    {
      id: "pay-3",
      invoiceId: "inv-7",
      invoiceNumber: "2025-003",
      customerName: "Bergbahn Niesen AG",
      date: "2025-03-10",
      amount: 108090,
      currency: "CHF",
    },
    {
      id: "pay-4",
      invoiceId: "inv-8",
      invoiceNumber: "2025-004",
      customerName: "Hotel Seeblick",
      date: "2025-03-11",
      amount: 54000,
      currency: "CHF",
      deletedAt: "2025-03-12T08:00:00Z",
    },
  ],
};
/** The automatic-posting roles that let the items be posted. */
const roles: Record<string, string> = { "1020": "bank", "1100": "debtors", "2200": "vatDue", "3200": "defaultIncome" };

/** The books company with these items awaiting posting. */
async function seedPending(pendingInvoicePostings: object[], pendingPaymentPostings: object[]): Promise<void> {
  const [company] = books.tenants;
  const accounts = (company.records?.accounts ?? []).map((account) =>
    roles[String(account.number)] ? { ...account, role: roles[String(account.number)] } : account,
  );
  const records = {
    ...company.records,
    accounts,
    ...billed,
    pendingInvoicePostings,
    pendingPaymentPostings,
  } as NonNullable<typeof company.records>;
  await service.control("POST", "seed", { tenants: [{ ...company, records }] });
}

async function openPostings(): Promise<Page> {
  const page = await browser.context.newPage();
  await installNativeFake(page, { token: "token-anna", signedIn: true });
  await page.addInitScript(() => localStorage.setItem("vantorix.language", "en"));
  await page.goto(`${inject("pageOrigin")}/accounting/postings`);
  await page.getByRole("heading", { name: postings.title, exact: true }).waitFor();
  return page;
}

const row = (page: Page, text: string) => page.locator("tbody tr").filter({ hasText: text });
const posts = (log: { method: string; path: string }[]) =>
  log.filter((entry) => entry.method === "POST").map((entry) => entry.path);

describe("awaiting posting", () => {
  it("tells why each item waits and offers Reverse for a cancelled payment", async () => {
    await seedPending(invoices, payments);
    const page = await openPostings();
    await row(page, "2025-007").getByText(postings.notTried).waitFor();
    expect(await row(page, "2025-008").locator("td").nth(2).textContent()).toBe(
      en.errors.accounting.roleMissing.replace("{{role}}", en.accounting.roles.debtors),
    );
    expect(await row(page, "2025-008").getByText(postings.notTried).count()).toBe(0);

    const paid = row(page, "2025-003 · Bergbahn Niesen AG");
    expect(await paid.getByRole("button").allTextContents()).toEqual([postings.post]);
    expect(await paid.getByText(postings.cancelled).count()).toBe(0);
    const cancelled = row(page, "2025-004 · Hotel Seeblick");
    expect(await cancelled.getByRole("button").allTextContents()).toEqual([postings.reverse]);
    await cancelled.getByText(postings.cancelled).waitFor();
  });

  it("lets Tab reach each Post button of a long list, and keeps the focused one when the view goes away", async () => {
    const number = (index: number) => `2024-${String(index).padStart(3, "0")}`;
    const many = Array.from({ length: 300 }, (_, index) => ({
      invoiceId: `inv-m${index}`,
      number: number(index),
      issuedAt: "2024-05-06T08:00:00Z",
    }));
    await seedPending(many, []);
    const page = await openPostings();
    const focusedRow = () =>
      page.evaluate(() => document.activeElement?.closest("tr")?.querySelector("td")?.textContent ?? null);
    await row(page, number(0)).getByRole("button").focus();
    for (let index = 1; index <= 80; index++) await page.keyboard.press("Tab");
    expect(await focusedRow()).toBe(number(80));
    // Drawn are the rows in and near the view.
    expect(
      await page.locator("[data-testid=pending-invoices] tr:not([data-blank]) td:first-child").count(),
    ).toBeLessThan(300);

    await expect
      .poll(async () => {
        await page.evaluate(() => {
          for (let node = document.querySelector("table")?.parentElement; node; node = node.parentElement)
            node.scrollTop = node.scrollHeight;
        });
        return row(page, number(299)).count();
      })
      .toBe(1);
    expect(await focusedRow()).toBe(number(80));
    await page.keyboard.press("Tab");
    expect(await focusedRow()).toBe(number(81));
  });

  it("takes an item off its list once posted, with every button disabled meanwhile", async () => {
    await seedPending(invoices, payments);
    const page = await openPostings();
    await service.control("POST", "script", {
      method: "POST",
      path: "/v1/accounting/postings/payments/pay-4",
      hold: true,
    });
    await row(page, "Hotel Seeblick").getByRole("button", { name: postings.reverse }).click();
    await expect.poll(() => page.getByRole("button", { disabled: true }).count()).toBe(4);
    await service.control("POST", "release");

    await expect.poll(() => row(page, "Hotel Seeblick").count()).toBe(0);
    expect(await page.getByRole("button", { disabled: true }).count()).toBe(0);
    expect(await row(page, "Bergbahn Niesen AG").count()).toBe(1);
    expect(await row(page, "2025-007").count()).toBe(1);
    const log = (await service.log()) as { method: string; path: string; body?: unknown }[];
    expect(posts(log)).toEqual(["/v1/accounting/postings/payments/pay-4"]);
    expect(log.find((entry) => entry.method === "POST")?.body).toBeUndefined();
  });

  it("shows a refused post above the tables and keeps the item", async () => {
    await seedPending(invoices, payments);
    const page = await openPostings();
    await service.control("POST", "script", {
      method: "POST",
      path: "/v1/accounting/postings/invoices/inv-7",
      status: 400,
      body: { error: "accounting.priceMissing", unit: "GOLD", date: "2025-03-03" },
    });
    await row(page, "2025-007").getByRole("button", { name: postings.post }).click();
    const notice = page.getByTestId("error-notice");
    await notice
      .getByText(en.errors.accounting.priceMissing.replace("{{unit}}", "GOLD").replace("{{date}}", "03.03.2025"))
      .waitFor();
    const above = await notice.evaluate((element) => {
      const table = document.querySelector("[data-testid=pending-invoices]");
      return table !== null && (element.compareDocumentPosition(table) & Node.DOCUMENT_POSITION_FOLLOWING) !== 0;
    });
    expect(above).toBe(true);
    expect(await row(page, "2025-007").count()).toBe(1);
  });

  it("shows a failed reload after a post in place of the list it could not renew", async () => {
    await seedPending([invoices[0]], payments);
    const page = await openPostings();
    // Only the invoices are asked again after an invoice's post.
    await service.control("POST", "script", {
      method: "GET",
      path: "/v1/accounting/postings",
      status: 403,
      body: { error: "common.forbidden" },
    });
    await row(page, "2025-007").getByRole("button", { name: postings.post }).click();
    await page.getByText(en.errors.common.forbidden).waitFor();
    expect(await page.getByTestId("pending-invoices").count()).toBe(0);
    expect(await page.getByText(postings.allPosted).count()).toBe(0);
    expect(await page.getByTestId("pending-payments").count()).toBe(1);
  });

  it("says everything is posted once the last item is", async () => {
    await seedPending([invoices[0]], []);
    const page = await openPostings();
    expect(await page.getByText(postings.allPosted).count()).toBe(0);
    await row(page, "2025-007").getByRole("button", { name: postings.post }).click();
    await page.getByText(postings.allPosted).waitFor();
    expect(await page.locator("table").count()).toBe(0);
  });
});
