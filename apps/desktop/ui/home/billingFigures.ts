// What customers owe and which invoices are late, summed per currency from the invoices and the
// payments the service lists.
import { isOverdue } from "../billing/calc";
import { openAmount, paidAmounts } from "../records/receivables";
import type { DateString, Invoice, Payment, RecurringDue } from "../records/types";

/** Currency code → amount in minor units. */
export type CurrencyAmounts = Record<string, number>;

export interface BillingFigures {
  open: CurrencyAmounts;
  /** Invoices with an amount owed. */
  openCount: number;
  late: CurrencyAmounts;
  /** The overdue invoices, earliest due date first. */
  lateInvoices: Invoice[];
  drafts: number;
}

const add = (amounts: CurrencyAmounts, currency: string, amount: number) => {
  amounts[currency] = (amounts[currency] ?? 0) + amount;
};

/** Plain text order, the same in every locale. */
const byText = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

export function billingFigures(
  invoices: readonly Invoice[],
  payments: readonly Payment[],
  day: DateString,
  currency: string,
): BillingFigures {
  const figures: BillingFigures = { open: {}, openCount: 0, late: {}, lateInvoices: [], drafts: 0 };
  const paidByInvoice = paidAmounts(payments);
  for (const invoice of invoices) {
    if (invoice.deletedAt) continue;
    if (invoice.status === "draft") {
      figures.drafts += 1;
      continue;
    }
    const paid = paidByInvoice.get(invoice.id) ?? 0;
    const owed = openAmount(invoice, paid);
    // credit notes owe nothing; an overpaid invoice is not counted against the others
    if (owed <= 0) continue;
    const code = invoice.currency || currency;
    add(figures.open, code, owed);
    figures.openCount += 1;
    if (isOverdue(invoice, day, paid)) {
      add(figures.late, code, owed);
      figures.lateInvoices.push(invoice);
    }
  }
  figures.lateInvoices.sort((a, b) => byText(a.dueDate ?? "", b.dueDate ?? ""));
  return figures;
}

/** One line per currency, the company's first, then the largest amount first; a zero in its currency when there is none. */
export function currencyLines(amounts: CurrencyAmounts, currency: string): [string, number][] {
  const lines = Object.entries(amounts);
  if (lines.length === 0) return [[currency, 0]];
  return lines.sort(([codeA, a], [codeB, b]) => Number(codeB === currency) - Number(codeA === currency) || b - a);
}

/** The invoices to make: every due date of every recurring invoice. */
export const recurringDueCount = (due: readonly RecurringDue[]): number =>
  due.reduce((sum, recurring) => sum + recurring.due.length, 0);
