// E-mails that carry invoices, credit notes and reminders: the default texts in the document's
// language, the address rules of the composer and the PDF as Base64 for the send body.
import { formatDate, formatMoney, localeOf } from "../core/format";
import { fixedTranslator, type TextParams } from "../i18n";
import type { Contact, Invoice, Tenant } from "../records/types";
import { documentLanguage } from "./invoicePdf";
import { openAmount } from "../records/receivables";
import { invoicingCurrency } from "../records/helpers";

export const mailMaxRecipients = 5;
export const mailSubjectMax = 200;
export const mailTextMax = 10000;

export interface MailDraft {
  to: string;
  subject: string;
  text: string;
}

export type MailTenant = Pick<Tenant, "name" | "defaultLanguage" | "country" | "currency">;

/** A reminder being mailed: its level and what has been paid on the invoice. */
export interface MailReminder {
  level: number;
  paid: number;
}

/** The text keys and their parameters, picked by what the e-mail carries. */
function mailTexts(
  invoice: Invoice,
  dueDate: string,
  reminder: MailReminder | undefined,
): { subject: string; text: string } {
  if (reminder && invoice.reminders?.some((one) => one.level === reminder.level)) {
    const level = Math.min(3, Math.max(1, reminder.level));
    return { subject: `billing.mail.reminderSubject${level}`, text: `billing.mail.reminderBody${level}` };
  }
  if (invoice.creditFor) return { subject: "billing.mail.creditSubject", text: "billing.mail.creditBody" };
  return { subject: "billing.mail.subject", text: dueDate ? "billing.mail.body" : "billing.mail.bodyNoDue" };
}

/** The e-mail a composer opens with, written in the document's language. */
export function defaultInvoiceMail(
  invoice: Invoice,
  tenant: MailTenant,
  contact: Pick<Contact, "email"> | null | undefined,
  reminder?: MailReminder,
): MailDraft {
  const language = documentLanguage(invoice, tenant);
  const t = fixedTranslator(language);
  const locale = localeOf(language, tenant.country);
  const invoiceDate = invoice.date ?? invoice.issuedAt?.slice(0, 10);
  const dueDate = invoice.dueDate ? formatDate(invoice.dueDate, locale) : "";
  const currency = invoice.currency || invoicingCurrency(tenant);
  const params: Record<string, string> = {
    number: invoice.number ?? "",
    company: tenant.name,
    date: invoiceDate ? formatDate(invoiceDate, locale) : "",
    dueDate,
    total: formatMoney(invoice.totals.grossTotal, currency, locale),
  };
  const recorded = reminder && invoice.reminders?.find((one) => one.level === reminder.level);
  if (reminder && recorded) {
    params.open = formatMoney(openAmount(invoice, reminder.paid), currency, locale);
    params.deadline = formatDate(recorded.dueDate, locale);
  }
  const keys = mailTexts(invoice, dueDate, reminder);
  return {
    to: contact?.email ?? "",
    subject: t(keys.subject, params as TextParams),
    text: t(keys.text, params as TextParams),
  };
}

/** The distinct addresses of a field, split at blanks, commas and semicolons, in typed order. */
export function splitAddresses(text: string): string[] {
  return [...new Set(text.split(/[\s,;]+/).filter((piece) => piece !== ""))];
}

/** One "@" with something before it, a point in what follows; no blank, angle bracket or quote. */
export function isMailAddress(text: string): boolean {
  if (/[\s<>"]/.test(text)) return false;
  const parts = text.split("@");
  if (parts.length !== 2) return false;
  const [local, domain] = parts;
  return local.length > 0 && /^.+\..+$/.test(domain);
}

export interface MailProblem {
  key: string;
  params?: TextParams;
}

/** What keeps the e-mail from being sent, the first rule that fails, or undefined. */
export function mailProblem(fields: {
  to: string;
  cc: string;
  subject: string;
  text: string;
}): MailProblem | undefined {
  const to = splitAddresses(fields.to);
  const cc = splitAddresses(fields.cc);
  if (to.length === 0) return { key: "billing.mail.toMissing" };
  if (to.length > mailMaxRecipients || cc.length > mailMaxRecipients)
    return { key: "billing.mail.tooMany", params: { count: mailMaxRecipients } };
  const invalid = [...to, ...cc].find((address) => !isMailAddress(address));
  if (invalid !== undefined) return { key: "errors.billing.mailAddressInvalid", params: { address: invalid } };
  if (fields.subject.trim() === "" || fields.text.trim() === "") return { key: "billing.mail.textMissing" };
  return undefined;
}

const base64Chunk = 32768;

/** Standard Base64; the bytes become text in chunks so that large documents pass argument limits. */
export function bytesToBase64(bytes: Uint8Array): string {
  let binary = "";
  for (let start = 0; start < bytes.length; start += base64Chunk) {
    binary += String.fromCharCode(...bytes.subarray(start, start + base64Chunk));
  }
  return btoa(binary);
}
