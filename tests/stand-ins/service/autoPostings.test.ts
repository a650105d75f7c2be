// The service's own postings as the books show them: an issued invoice and a credit note from the
// chart's roles and the lines' accounts, payments by hand and from the bank, a cancelled payment
// reversed, and what waits under "awaiting posting" until the chart is fixed and it is tried again.
import { beforeEach, describe, expect, it } from "vitest";
import demo from "./fixtures/demo.json";
import { call } from "./testCall";

const today = new Date().toISOString().slice(0, 10);
const year = today.slice(0, 4);

interface Posting {
  account: string;
  debit: number;
  credit: number;
  vat?: { code: string; rate: number };
}
interface Entry {
  id: string;
  source?: string;
  description: string;
  date: string;
  reversalOf?: string;
  postings: Posting[];
}

/** The demo company with the Swiss SME chart and the current year open. */
async function seed() {
  // Answers that another file scripted and did not use are dropped first.
  await call("POST", "/__control/reset");
  await call("POST", "/__control/seed", demo);
  expect((await call("POST", "/v1/accounting/accounts/template?language=de")).status).toBe(204);
  expect(
    (await call("POST", "/v1/accounting/fiscal-years", { start: `${year}-01-01`, end: `${year}-12-31` })).status,
  ).toBe(204);
}

const line = (description: string, quantity: number, unitPrice: number, vatRate: number, account?: string) => ({
  description,
  quantity,
  unitPrice,
  vatRate,
  ...(account ? { account } : {}),
});

async function issue(
  body: Record<string, unknown>,
): Promise<{ id: string; number: string; totals: { grossTotal: number } }> {
  const draft = await call("POST", "/v1/billing/invoices", { customerId: "c-1", date: today, ...body });
  expect(draft.status).toBe(200);
  const issued = await call("POST", `/v1/billing/invoices/${draft.body.id}/issue`);
  expect(issued.status).toBe(200);
  return issued.body;
}

const entries = async () => (await call("GET", "/v1/accounting/entries")).body as Entry[];
const entryOf = async (source: string) => (await entries()).find((entry) => entry.source === source);
const sides = (entry: Entry | undefined) =>
  entry?.postings.map(({ account, debit, credit, vat }) => ({ account, debit, credit, ...(vat ? { vat } : {}) }));
const pendingInvoices = async () => (await call("GET", "/v1/accounting/postings")).body;
const pendingPayments = async () => (await call("GET", "/v1/accounting/postings/payments")).body;

async function roleOff(role: string): Promise<() => Promise<void>> {
  const accounts = (await call("GET", "/v1/accounting/accounts")).body as {
    id: string;
    role?: string;
    revision: number;
  }[];
  const account = accounts.find((candidate) => candidate.role === role)!;
  await call("PUT", `/v1/accounting/accounts/${account.id}`, { revision: account.revision, role: null });
  return async () => {
    await call("PUT", `/v1/accounting/accounts/${account.id}`, { revision: account.revision + 1, role });
  };
}

beforeEach(seed);

describe("issuing", () => {
  it("books the debtors against each line's income account and the VAT due per rate, the rounding aside", async () => {
    // 2 × 33.35 at 8.1 % on 3400, 45.00 at 2.6 % on the default income: VAT 5.40 and 1.17, 118.27 rounded to 118.25.
    const invoice = await issue({ lines: [line("Beratung", 2, 3335, 810, "3400"), line("Fachbuch", 1, 4500, 260)] });
    const entry = await entryOf(`billing:invoice:${invoice.id}`);
    expect(entry).toMatchObject({ date: today, description: `Rechnung ${invoice.number} · Bergbahn Niesen AG` });
    expect(sides(entry)).toEqual([
      { account: "1100", debit: 11825, credit: 0 },
      { account: "3400", debit: 0, credit: 6670, vat: { code: "standard", rate: 810 } },
      { account: "3200", debit: 0, credit: 4500, vat: { code: "reduced", rate: 260 } },
      { account: "2200", debit: 0, credit: 117 },
      { account: "2200", debit: 0, credit: 540 },
      { account: "3806", debit: 2, credit: 0 },
    ]);
    expect(await pendingInvoices()).toEqual([]);
  });

  it("books a credit note as its invoice's entry turned round", async () => {
    const invoice = await issue({ lines: [line("Tisch", 1, 100000, 810)] });
    const credit = await issue({ creditFor: invoice.id, lines: [line("Rabatt", 1, 10000, 810)] });
    expect(sides(await entryOf(`billing:invoice:${credit.id}`))).toEqual([
      { account: "1100", debit: 0, credit: 10810 },
      { account: "3200", debit: 10000, credit: 0, vat: { code: "standard", rate: 810 } },
      { account: "2200", debit: 810, credit: 0 },
    ]);
    expect((await entryOf(`billing:invoice:${credit.id}`))?.description).toBe(
      `Gutschrift ${credit.number} · Bergbahn Niesen AG`,
    );
  });

  const nextYear = `${Number(year) + 1}-01-05`;
  it.each([
    [
      "a role the posting needs has no account",
      today,
      () => roleOff("debtors"),
      { error: "accounting.roleMissing", details: { role: "debtors" } },
    ],
    [
      "its date lies in no fiscal year",
      nextYear,
      async () => undefined,
      { error: "accounting.noFiscalYear", details: { date: nextYear } },
    ],
  ])("keeps the invoice issued and waiting when %s", async (_, date, breakIt, reason) => {
    await breakIt();
    const invoice = await issue({ date, lines: [line("Tisch", 1, 100000, 810)] });
    expect(await pendingInvoices()).toEqual([
      { invoiceId: invoice.id, number: invoice.number, issuedAt: expect.any(String), ...reason },
    ]);
    expect(await entryOf(`billing:invoice:${invoice.id}`)).toBeUndefined();
  });

  it("posts a waiting invoice once the chart is fixed and it is tried again, once", async () => {
    const restore = await roleOff("debtors");
    const invoice = await issue({ lines: [line("Tisch", 1, 100000, 810)] });
    const retry = () => call("POST", `/v1/accounting/postings/invoices/${invoice.id}`);
    expect((await retry()).body).toEqual({ error: "accounting.roleMissing", role: "debtors" });
    expect(await pendingInvoices()).toHaveLength(1);
    await restore();
    expect((await retry()).status).toBe(204);
    expect(await pendingInvoices()).toEqual([]);
    expect((await entries()).filter((entry) => entry.source === `billing:invoice:${invoice.id}`)).toHaveLength(1);
    expect((await retry()).body).toEqual({ error: "accounting.invoiceUnknown", id: invoice.id });
  });

  it("refuses an invoice whose totals do not add up to its lines as unreadable", async () => {
    const fixture = structuredClone(demo) as unknown as { tenants: { records: Record<string, unknown[]> }[] };
    const broken = {
      id: "inv-x",
      number: `${year}-090`,
      status: "issued",
      date: today,
      customerId: "c-1",
      currency: "CHF",
      lines: [{ description: "x", quantity: 1, unitPrice: 100, vatRate: 0, net: 100 }],
      totals: { netTotal: 90, vatTotal: 0, grossTotal: 90, rounding: 0, vatByRate: [] },
    };
    fixture.tenants[0].records.invoices = [broken];
    fixture.tenants[0].records.pendingInvoicePostings = [
      { invoiceId: "inv-x", number: `${year}-090`, issuedAt: `${today}T08:00:00Z` },
    ];
    await call("POST", "/__control/seed", fixture);
    await call("POST", "/v1/accounting/accounts/template?language=de");
    expect((await call("POST", "/v1/accounting/postings/invoices/inv-x")).body).toEqual({
      error: "accounting.invoiceUnreadable",
    });
    expect(await pendingInvoices()).toEqual([
      {
        invoiceId: "inv-x",
        number: `${year}-090`,
        issuedAt: `${today}T08:00:00Z`,
        error: "accounting.invoiceUnreadable",
        details: {},
      },
    ]);
  });
});

describe("payments", () => {
  it("books a payment by hand on the bank role's account and reverses it when cancelled", async () => {
    const invoice = await issue({ lines: [line("Tisch", 1, 100000, 810)] });
    const payment = (await call("POST", `/v1/billing/invoices/${invoice.id}/payments`, { date: today, amount: 50000 }))
      .body;
    expect(payment.postedEntryId).toBeUndefined();
    const posted = await entryOf(`billing:payment:${payment.id}`);
    expect(sides(posted)).toEqual([
      { account: "1020", debit: 50000, credit: 0 },
      { account: "1100", debit: 0, credit: 50000 },
    ]);
    expect(posted?.description).toBe(`Zahlung Rechnung ${invoice.number} · Bergbahn Niesen AG`);

    expect((await call("DELETE", `/v1/billing/payments/${payment.id}`)).status).toBe(204);
    const reversal = await entryOf(`billing:payment:${payment.id}:cancelled`);
    expect(reversal).toMatchObject({ date: today, reversalOf: posted?.id });
    expect(sides(reversal)).toEqual([
      { account: "1020", debit: 0, credit: 50000 },
      { account: "1100", debit: 50000, credit: 0 },
    ]);
    await call("DELETE", `/v1/billing/payments/${payment.id}`);
    expect((await entries()).filter((entry) => entry.reversalOf === posted?.id)).toHaveLength(1);
    expect(await pendingPayments()).toEqual([]);
  });

  it("keeps a payment waiting while the bank role has no account, and a cancelled one never posted needs no reversal", async () => {
    const invoice = await issue({ lines: [line("Tisch", 1, 100000, 810)] });
    const restore = await roleOff("bank");
    const payment = (await call("POST", `/v1/billing/invoices/${invoice.id}/payments`, { date: today, amount: 50000 }))
      .body;
    expect(await pendingPayments()).toEqual([
      {
        paymentId: payment.id,
        invoiceNumber: invoice.number,
        customerName: "Bergbahn Niesen AG",
        cancelled: false,
        date: today,
        amount: 50000,
        currency: "CHF",
        error: "accounting.roleMissing",
        details: { role: "bank" },
      },
    ]);
    await restore();
    expect((await call("POST", `/v1/accounting/postings/payments/${payment.id}`)).status).toBe(204);
    expect(await entryOf(`billing:payment:${payment.id}`)).toBeDefined();

    const second = (await call("POST", `/v1/billing/invoices/${invoice.id}/payments`, { date: today, amount: 100 }))
      .body;
    await roleOff("bank");
    const third = (await call("POST", `/v1/billing/invoices/${invoice.id}/payments`, { date: today, amount: 200 }))
      .body;
    await call("DELETE", `/v1/billing/payments/${third.id}`);
    expect(await pendingPayments()).toEqual([]);
    expect(await entryOf(`billing:payment:${second.id}`)).toBeDefined();
  });

  it("waits with the reversal of a cancelled payment while its day lies in a closed year", async () => {
    const invoice = await issue({ lines: [line("Tisch", 1, 100000, 810)] });
    const payment = (await call("POST", `/v1/billing/invoices/${invoice.id}/payments`, { date: today, amount: 50000 }))
      .body;
    await call("POST", `/v1/accounting/fiscal-years/${year}-01-01/close`);
    await call("DELETE", `/v1/billing/payments/${payment.id}`);
    expect(await pendingPayments()).toEqual([
      expect.objectContaining({
        paymentId: payment.id,
        cancelled: true,
        error: "accounting.yearClosed",
        details: { start: `${year}-01-01`, end: `${year}-12-31` },
      }),
    ]);
    await call("POST", `/v1/accounting/fiscal-years/${year}-01-01/reopen`, { reason: "Zahlung storniert" });
    expect((await call("POST", `/v1/accounting/postings/payments/${payment.id}`)).status).toBe(204);
    expect(await entryOf(`billing:payment:${payment.id}:cancelled`)).toBeDefined();
    expect(await pendingPayments()).toEqual([]);
  });
});
