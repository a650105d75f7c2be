// The one status an invoice shows in the list and on its page: the first of its states that
// holds, from archived down to issued.
import type { BadgeTone } from "../kit";
import type { DateString, Invoice } from "../records/types";
import { isOverdue } from "./calc";
import { paymentState } from "../records/receivables";

export interface InvoiceStatusText {
  key: string;
  tone: BadgeTone;
  /** Overdue after reminders: the number of reminders sent, named after the status. */
  reminders?: number;
}

export function invoiceStatus(inv: Invoice, paid: number, today: DateString): InvoiceStatusText {
  if (inv.deletedAt) return { key: "billing.statuses.archived", tone: "gray" };
  if (inv.status === "draft") return { key: "billing.statuses.draft", tone: "amber" };
  if (inv.creditFor) return { key: "billing.credit.badge", tone: "gray" };
  const state = paymentState(inv, paid);
  if (state === "paid" || state === "credited") return { key: `billing.paidStates.${state}`, tone: "green" };
  if (state === "overpaid") return { key: "billing.paidStates.overpaid", tone: "amber" };
  if (isOverdue(inv, today, paid)) {
    const reminders = (inv.reminders ?? []).length;
    return { key: "billing.overdue", tone: "red", ...(reminders > 0 ? { reminders } : {}) };
  }
  if (state === "partly") return { key: "billing.paidStates.partly", tone: "gray" };
  return { key: "billing.statuses.issued", tone: "gray" };
}
