// The demo company of `make run` on any day of the year: built through the service's own requests
// without a refusal, nothing awaiting posting, and books that agree with billing, checked against
// sums made here from the invoices and payments alone.
import { afterEach, describe, expect, it, vi } from "vitest";
import { createServiceHandler } from "./app";
import { demoCompany } from "./demo";
import { Store } from "./store";

interface Invoice {
  id: string;
  number?: string;
  status: string;
  date: string;
  dueDate?: string;
  creditFor?: string;
  credited?: number;
  totals: { netTotal: number; grossTotal: number };
  customer?: { name: string; address?: { city: string } };
  creditor?: { name: string; address?: { city: string } };
  payment?: { reference: string };
  reminders?: unknown[];
}
interface Payment {
  invoiceId: string;
  amount: number;
  deletedAt?: string;
}

/** GET answers of the service holding the demo company, as its administrator reads them. */
function demoService() {
  const { request } = createServiceHandler({ store: new Store(demoCompany()), documentsUrl: "http://127.0.0.1:9" });
  return <T>(path: string): T => {
    const reply = request("token-anna", "GET", path);
    expect(reply.status, path).toBe(200);
    return reply.body as T;
  };
}

const sum = (values: number[]) => values.reduce((total, value) => total + value, 0);

afterEach(() => vi.useRealTimers());

describe.each(["2026-01-01", "2027-01-04", "2027-03-31", "2027-04-01", "2028-02-29", "2026-07-15", "2026-12-31"])(
  "the demo company built on %s",
  (day) => {
    const build = () => {
      vi.useFakeTimers({ toFake: ["Date"], now: new Date(`${day}T09:30:00Z`) });
      return demoService();
    };

    it("has one closed fiscal year and today's open, nothing awaiting posting, and debtors that agree with the invoices", () => {
      const get = build();
      const years = get<{ start: string; end: string; status: string }[]>("/v1/accounting/fiscal-years");
      expect(years.filter((year) => year.status === "closed")).toHaveLength(1);
      expect(years.find((year) => year.start <= day && day <= year.end)?.status).toBe("open");
      expect(get("/v1/accounting/postings")).toEqual([]);
      expect(get("/v1/accounting/postings/payments")).toEqual([]);

      // What customers owe, from billing alone: issued invoices less what was paid, less credit notes.
      const invoices = get<Invoice[]>("/v1/billing/invoices").filter((invoice) => invoice.status === "issued");
      const payments = get<Payment[]>("/v1/billing/payments").filter((payment) => payment.deletedAt === undefined);
      const billed = sum(invoices.filter((invoice) => !invoice.creditFor).map((invoice) => invoice.totals.grossTotal));
      const credited = sum(invoices.filter((invoice) => invoice.creditFor).map((invoice) => invoice.totals.grossTotal));
      const owed = billed - credited - sum(payments.map((payment) => payment.amount));
      const balance = get<{ lines: { accountNo: string; balance: number }[] }>(
        `/v1/accounting/trial-balance?to=${day}`,
      );
      expect(owed).toBeGreaterThan(0);
      expect(balance.lines.find((line) => line.accountNo === "1100")?.balance).toBe(owed);

      // Income since the books began: every net invoiced less the credit notes', each once.
      const net = sum(invoices.map((invoice) => (invoice.creditFor ? -1 : 1) * invoice.totals.netTotal));
      const income = balance.lines
        .filter((line) => /^3/.test(line.accountNo) && line.accountNo !== "3806")
        .map((line) => line.balance);
      expect(-sum(income)).toBe(net);
    });

    it("leaves the last quarter's VAT ready to submit, the ones before submitted", () => {
      const get = build();
      // The quarter before today's.
      const quarter = Math.floor((Number(day.slice(5, 7)) - 1) / 3);
      const year = Number(day.slice(0, 4)) - (quarter === 0 ? 1 : 0);
      const firstMonth = ((quarter + 3) % 4) * 3 + 1;
      const from = `${year}-${String(firstMonth).padStart(2, "0")}-01`;
      const to = new Date(Date.UTC(year, firstMonth + 2, 0)).toISOString().slice(0, 10);
      const ready = get<{ figures: Record<string, number>; submitted?: unknown }>(
        `/v1/accounting/vat/return?from=${from}&to=${to}`,
      );
      expect(ready.submitted).toBeUndefined();
      expect(ready.figures["299"]).toBeGreaterThan(0);
      const returns = get<{ from: string; to: string; status: string }[]>("/v1/accounting/vat/returns");
      expect(returns.length).toBeGreaterThan(0);
      expect(returns.every((one) => one.status === "submitted" && one.to < from)).toBe(true);
      // Input VAT on investments is what moved on its account, though no line there carries a code.
      const entries =
        get<{ date: string; postings: { account: string; debit: number; credit: number }[] }[]>(
          "/v1/accounting/entries",
        );
      const onInvestments = entries
        .filter((entry) => entry.date >= from && entry.date <= to)
        .flatMap((entry) => entry.postings)
        .filter((line) => line.account === "1171");
      const moved = sum(onInvestments.map((line) => line.debit - line.credit));
      expect(moved).toBeGreaterThan(0);
      expect(ready.figures["405"]).toBe(moved);
      // Every line's turnover has a code: the rounding's account is coded outside VAT.
      for (const period of [...returns, { from, to }]) {
        expect(
          get<{ untagged: unknown[] }>(`/v1/accounting/vat/return?from=${period.from}&to=${period.to}`).untagged,
          period.from,
        ).toEqual([]);
      }
    });

    it("has late invoices with their customers, one reminded, a credit note, a recurring invoice due and a statement to reconcile", () => {
      const get = build();
      const invoices = get<Invoice[]>("/v1/billing/invoices");
      const payments = get<Payment[]>("/v1/billing/payments");
      const paid = (id: string) =>
        sum(payments.filter((one) => one.invoiceId === id && !one.deletedAt).map((one) => one.amount));
      const late = invoices.filter(
        (invoice) =>
          invoice.status === "issued" &&
          !invoice.creditFor &&
          invoice.dueDate! < day &&
          invoice.totals.grossTotal - (invoice.credited ?? 0) - paid(invoice.id) > 0,
      );
      expect(late.map((invoice) => invoice.customer?.name).sort()).toEqual(["Claire Dubois", "Vecchia Osteria Sagl"]);
      for (const invoice of invoices.filter((one) => one.status === "issued")) {
        expect(invoice.customer?.address?.city, invoice.number).toBeTruthy();
        expect(invoice.creditor).toMatchObject({ name: "Alpenblick Schreinerei GmbH", address: { city: "Thun" } });
      }
      expect(late.find((invoice) => invoice.reminders?.length === 1)?.customer?.name).toBe("Claire Dubois");
      expect(invoices.filter((invoice) => invoice.creditFor)).toHaveLength(1);
      expect(invoices.filter((invoice) => invoice.status === "draft")).toHaveLength(1);
      expect(get<{ due: string[] }[]>("/v1/billing/recurring/due").flatMap((one) => one.due)).toHaveLength(1);

      const [statement] = get<{ to: string; closing: number; transactions: { id: string; amount: number }[] }[]>(
        "/v1/accounting/bank-statements",
      );
      const sources = new Set(get<{ source?: string }[]>("/v1/accounting/entries").map((entry) => entry.source));
      const matched = new Set(get<{ source: string }[]>("/v1/accounting/bank-matches").map((match) => match.source));
      const open = statement.transactions.filter(
        ({ id }) =>
          !sources.has(`import:bank:CH9300762011623852957:${id}`) &&
          !matched.has(`import:bank:CH9300762011623852957:${id}`),
      );
      expect(open.map(({ id }) => id).sort()).toEqual(["FEE-1", "IN-3", "OUT-1"]);
      // The bank's closing and the books differ by what the fee and the customer's payment will book
      // (the timber paid is in the books already, waiting for its match).
      const books = get<{ lines: { accountNo: string; balance: number }[] }>(
        `/v1/accounting/trial-balance?to=${statement.to}`,
      );
      const inBooks = books.lines.find((line) => line.accountNo === "1020")!.balance;
      expect(statement.closing - inBooks).toBe(
        sum(open.filter(({ id }) => id !== "OUT-1").map(({ amount }) => amount)),
      );
    });
  },
);
