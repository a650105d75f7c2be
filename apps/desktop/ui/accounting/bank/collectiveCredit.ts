// A collective credit: the bank books several incoming payments (QR-bills, as a rule) as one entry,
// each detail with its own amount, debtor and reference. The service lets one bank transaction pay
// one invoice payment only and posts that payment with the transaction's whole amount, so no
// invoice is paid from such an entry here: the row lists what each detail pays instead.
import { findInvoiceByReference, openAmount, paidAmount } from "../../records/receivables";
import type { BankTransaction, BankTransactionDetail, Invoice, Payment } from "../../records/types";

/** Money in whose details name several references: several payments in one entry. */
export function isCollectiveCredit(transaction: BankTransaction): boolean {
  return transaction.amount > 0 && (transaction.details ?? []).filter((detail) => detail.reference).length > 1;
}

/** The issued invoice of the reference, when it is billed in the bank account's currency. */
export function invoiceOfReference(
  reference: string | null | undefined,
  linkCurrency: string,
  accountingCurrency: string,
  invoices: readonly Invoice[],
): Invoice | undefined {
  const invoice = reference ? findInvoiceByReference(invoices, reference) : undefined;
  return invoice && (invoice.currency ?? accountingCurrency) === linkCurrency ? invoice : undefined;
}

/** One detail of a collective credit, with the invoice its reference names and what is open on it. */
export interface CollectivePart {
  detail: BankTransactionDetail;
  invoice?: Invoice;
  open?: number;
}

/** The details of a collective credit with their invoices; none for any other transaction. */
export function collectiveParts(
  transaction: BankTransaction,
  linkCurrency: string,
  accountingCurrency: string,
  invoices: readonly Invoice[],
  payments: readonly Payment[],
): CollectivePart[] | undefined {
  if (!isCollectiveCredit(transaction)) return undefined;
  return (transaction.details ?? []).map((detail) => {
    const invoice = invoiceOfReference(detail.reference, linkCurrency, accountingCurrency, invoices);
    return invoice ? { detail, invoice, open: openAmount(invoice, paidAmount(payments, invoice.id)) } : { detail };
  });
}
