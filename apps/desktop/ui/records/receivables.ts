// What an issued invoice is still owed: the payments that count, the open amount and the payment
// state, and the look-ups that tie a bank transaction to an invoice or to a recorded payment.
import type { Invoice, Payment } from "./types";

export type PaymentState = "open" | "partly" | "paid" | "credited" | "overpaid";

/** For each invoice, the sum of its payments that were not cancelled; one pass for a whole list. */
export function paidAmounts(payments: readonly Payment[] | null | undefined): ReadonlyMap<string, number> {
  const sums = new Map<string, number>();
  for (const payment of payments ?? []) {
    if (!payment.deletedAt) sums.set(payment.invoiceId, (sums.get(payment.invoiceId) ?? 0) + payment.amount);
  }
  return sums;
}

/** The sum of the invoice's payments that were not cancelled. */
export function paidAmount(payments: readonly Payment[] | null | undefined, invoiceId: string): number {
  return paidAmounts(payments?.filter((payment) => payment.invoiceId === invoiceId)).get(invoiceId) ?? 0;
}

/** What is still owed on an issued invoice; credit notes and drafts owe nothing. */
export function openAmount(
  invoice: Pick<Invoice, "status" | "creditFor" | "totals" | "credited">,
  paid: number,
): number {
  if (invoice.status !== "issued" || invoice.creditFor) return 0;
  return invoice.totals.grossTotal - (invoice.credited ?? 0) - paid;
}

/** The state of an issued invoice's payment; callers set drafts and credit notes apart first. */
export function paymentState(
  invoice: Pick<Invoice, "status" | "creditFor" | "totals" | "credited">,
  paid: number,
): PaymentState {
  const open = openAmount(invoice, paid);
  if (open < 0) return "overpaid";
  if (open === 0) return paid === 0 && (invoice.credited ?? 0) > 0 ? "credited" : "paid";
  return paid > 0 ? "partly" : "open";
}

const comparable = (reference: string) => reference.replace(/\s+/g, "").toUpperCase();

/** The issued invoice whose payment reference is the given one, blanks and case aside. */
export function findInvoiceByReference(
  invoices: readonly Invoice[] | null | undefined,
  reference: string,
): Invoice | undefined {
  const wanted = comparable(reference);
  if (!wanted) return undefined;
  return (invoices ?? []).find(
    (invoice) =>
      invoice.status === "issued" &&
      !invoice.deletedAt &&
      !!invoice.payment?.reference &&
      comparable(invoice.payment.reference) === wanted,
  );
}

/** The payment, not cancelled, recorded from this bank transaction. */
export function findPaymentByTransaction(
  payments: readonly Payment[] | null | undefined,
  iban: string,
  transactionId: string,
): Payment | undefined {
  return (payments ?? []).find(
    (payment) =>
      !payment.deletedAt && payment.bankTransaction?.iban === iban && payment.bankTransaction.id === transactionId,
  );
}
