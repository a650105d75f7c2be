// The invoice editor's rules beyond the form model: its draft key, how a date, a customer and a
// save change the form, and the body of a changed draft.
import type { Contact } from "../records/types";
import { addDays } from "../core/dates";
import { defaultPaymentDays } from "./calc";
import { applyCustomerDiscount, customerLanguage, type InvoiceBody, type InvoiceForm } from "./invoiceForm";

export const NEW_INVOICE_KEY = "invoice:new";

/**
 * The kept-draft key of an existing draft, a new credit note for an invoice, a new invoice asked for
 * a customer (its own, so that another customer's new invoice never comes back in its place), or a
 * new invoice.
 */
export function invoiceDraftKey(
  id: string | undefined,
  creditFor: string | null | undefined,
  customer?: string | null,
): string {
  if (id) return `invoice:${id}`;
  if (creditFor) return `invoice:new:credit:${creditFor}`;
  return customer ? `${NEW_INVOICE_KEY}:customer:${customer}` : NEW_INVOICE_KEY;
}

/**
 * A new date moves the due date along until the due date was set on purpose; an emptied date and
 * a credit note (which has no due date) leave it alone.
 */
export function withDate(form: InvoiceForm, date: string, dueDateTouched: boolean): InvoiceForm {
  const moves = !dueDateTouched && date !== "" && form.creditFor === undefined;
  return { ...form, date, ...(moves ? { dueDate: addDays(date, defaultPaymentDays) } : {}) };
}

/**
 * The chosen customer with its language (else the company's) and its standing discount, which
 * replaces the previous customer's (found among the contacts) where a line still holds that one.
 */
export function withCustomer<F extends Pick<InvoiceForm, "customerId" | "language" | "lines">>(
  form: F,
  contact: Contact,
  defaultLanguage: string,
  contacts: readonly Contact[] = [],
): F {
  const previous = form.customerId ? contacts.find((one) => one.id === form.customerId) : undefined;
  return {
    ...form,
    customerId: contact.id,
    language: customerLanguage(contact, defaultLanguage || form.language),
    lines: applyCustomerDiscount(form.lines, contact, previous),
  };
}

export type InvoiceChange = Omit<InvoiceBody, "date" | "dueDate" | "language" | "notes"> & {
  date: string | null;
  dueDate: string | null;
  language: string | null;
  notes: string | null;
  revision: number | undefined;
};

/** A changed draft clears what the user emptied: the optional fields go as null unless filled. */
export function invoiceChange(body: InvoiceBody, revision: number | undefined): InvoiceChange {
  return { date: null, dueDate: null, language: null, notes: null, ...body, revision };
}
