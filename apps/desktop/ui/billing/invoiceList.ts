// The invoice list's filters and order. Every filter but the archive works on the live invoices;
// the archive is its own list, asked of the service.
import type { DateString, Invoice, Payment } from "../records/types";
import { isOverdue } from "./calc";
import { paidAmounts, paymentState } from "../records/receivables";
import { nextReminderLevel } from "./reminders";

export const invoiceFilters = ["all", "draft", "unpaid", "overdue", "remind", "paid", "archived"] as const;

export type InvoiceFilter = (typeof invoiceFilters)[number];

export function filterOf(query: string | null): InvoiceFilter {
  return invoiceFilters.find((filter) => filter === query) ?? "all";
}

type Selection = (invoice: Invoice, paid: number, today: DateString) => boolean;

const receivable = (invoice: Invoice) => invoice.status === "issued" && !invoice.creditFor;

const selections: Record<InvoiceFilter, Selection> = {
  all: () => true,
  archived: () => true,
  draft: (invoice) => invoice.status === "draft",
  overdue: (invoice, paid, today) => isOverdue(invoice, today, paid),
  remind: (invoice, paid, today) => nextReminderLevel(invoice, today, paid) !== undefined,
  paid: (invoice, paid) =>
    receivable(invoice) && ["paid", "overpaid", "credited"].includes(paymentState(invoice, paid)),
  unpaid: (invoice, paid) => receivable(invoice) && ["open", "partly"].includes(paymentState(invoice, paid)),
};

const dateOf = (invoice: Invoice) => invoice.date ?? invoice.createdAt ?? "";

/** Plain text order, the same in every locale. */
const byText = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

/** Drafts first, then the newest date (a draft's creation time standing in), then the highest number. */
export function compareInvoices(a: Invoice, b: Invoice): number {
  const drafts = Number(b.status !== "issued") - Number(a.status !== "issued");
  if (drafts !== 0) return drafts;
  return byText(dateOf(b), dateOf(a)) || byText(b.number ?? "", a.number ?? "");
}

export function selectInvoices(
  invoices: readonly Invoice[],
  filter: InvoiceFilter,
  payments: readonly Payment[] | undefined,
  today: DateString,
): Invoice[] {
  const keep = selections[filter];
  const paid = paidAmounts(payments);
  return invoices.filter((invoice) => keep(invoice, paid.get(invoice.id) ?? 0, today)).sort(compareInvoices);
}
