// What happens to an issued invoice after it left: payments recorded and cancelled, reminders of
// levels 1 to 3 once the deadline before them has passed with something open, and the e-mails
// that carry the invoice's PDF. Nothing is really sent: the request log keeps each e-mail.
import { now, type StoredRecord } from "../collection";
import {
  isObject,
  noContent,
  objectBody,
  ok,
  ServiceError,
  type Json,
  type JsonObject,
  type Route,
  type RouteContext,
} from "../http";
import { postPayment, reversePayment } from "./autoPostings";
import { isDate, tenantOf, todayDate } from "./books";
import { billing, invoicesOf } from "./invoices";

const MAX_REMINDERS = 3;
const REMINDER_MAX_DAYS = 60;
const MAIL_MAX_RECIPIENTS = 5;
const MAIL_SUBJECT_MAX = 200;
const MAIL_TEXT_MAX = 10000;
const ATTACHMENT_MAX_BYTES = 5 * 1024 * 1024;
const BASE64 = /^(?:[A-Za-z0-9+/]{4})*(?:[A-Za-z0-9+/]{2}==|[A-Za-z0-9+/]{3}=)?$/;

const paymentsOf = (c: RouteContext) => c.session.tenant.collection("payments", { prefix: "pay", revisioned: false });
const refuse = (code: string, status = 400, details: JsonObject = {}) => new ServiceError(status, code, details);

function addDays(date: string, days: number): string {
  return new Date(Date.parse(`${date}T00:00:00Z`) + days * 86_400_000).toISOString().slice(0, 10);
}

const grossOf = (invoice: StoredRecord) => Number((invoice.totals as JsonObject | undefined)?.grossTotal ?? 0);

function paidOn(c: RouteContext, invoiceId: string): number {
  return paymentsOf(c)
    .all()
    .filter((payment) => payment.invoiceId === invoiceId && payment.deletedAt === undefined)
    .reduce((sum, payment) => sum + Number(payment.amount), 0);
}

function openOn(c: RouteContext, invoice: StoredRecord): number {
  return grossOf(invoice) - Number(invoice.credited ?? 0) - paidOn(c, invoice.id);
}

/** A live, issued invoice; a credit note is refused with the given code. */
function issuedInvoice(c: RouteContext, creditNoteCode: string): StoredRecord {
  const invoice = invoicesOf(c).get(c.params.id);
  if (invoice.deletedAt !== undefined) throw refuse("common.deleted", 409);
  if (invoice.status !== "issued") throw refuse("billing.invoiceNotIssued", 409);
  if (invoice.creditFor !== undefined) throw refuse(creditNoteCode, 409);
  return invoice;
}

function bankTransactionOf(value: Json | undefined): JsonObject | undefined {
  if (value === undefined || value === null) return undefined;
  if (!isObject(value) || typeof value.iban !== "string" || typeof value.id !== "string" || !value.iban || !value.id) {
    throw refuse("common.invalidBody");
  }
  return { iban: value.iban, id: value.id };
}

function recordPayment(c: RouteContext): JsonObject {
  const invoice = issuedInvoice(c, "billing.creditNoteNoPayment");
  const { date, amount } = objectBody(c);
  if (!isDate(date) || typeof amount !== "number" || !Number.isSafeInteger(amount) || amount <= 0)
    throw refuse("billing.paymentInvalid");
  const bankTransaction = bankTransactionOf(objectBody(c).bankTransaction);
  const payments = paymentsOf(c);
  if (bankTransaction) {
    const used = payments.all().some((one) => {
      const tied = one.bankTransaction as JsonObject | undefined;
      return one.deletedAt === undefined && tied?.iban === bankTransaction.iban && tied.id === bankTransaction.id;
    });
    if (used) throw refuse("billing.transactionUsed", 409);
  }
  const customer = invoice.customer as JsonObject | undefined;
  const payment = payments.create(
    {
      invoiceId: invoice.id,
      invoiceNumber: invoice.number ?? null,
      customerName: customer?.name ?? null,
      date,
      amount,
      currency: invoice.currency ?? null,
      bankTransaction: bankTransaction ?? null,
    },
    c.session.user.userId,
  );
  // Recorded stays recorded: a posting the books refuse waits under "awaiting posting".
  postPayment(tenantOf(c), c.session.user.userId, payment);
  return shownPayment(payment);
}

/** Cancelling keeps the payment listed and reverses its posting. */
function cancelPayment(c: RouteContext) {
  const payment = paymentsOf(c).get(c.params.id);
  if (payment.deletedAt !== undefined) return noContent();
  payment.deletedAt = now();
  reversePayment(tenantOf(c), c.session.user.userId, payment);
  return noContent();
}

/** A payment as answered: the entry that posted it is the service's own business. */
const shownPayment = ({ postedEntryId: _entry, ...payment }: StoredRecord): JsonObject => payment;

/** The reminders and e-mails of an invoice are the service's own: set under the revision it has. */
function changeInvoice(c: RouteContext, invoice: StoredRecord, changes: JsonObject): StoredRecord {
  return invoicesOf(c).update(invoice.id, { ...changes, revision: invoice.revision as number }, c.session.user.userId);
}

function recordReminder(c: RouteContext): StoredRecord {
  const invoice = issuedInvoice(c, "billing.creditNoteNoReminder");
  const reminders = Array.isArray(invoice.reminders) ? (invoice.reminders as JsonObject[]) : [];
  if (reminders.length >= MAX_REMINDERS) throw refuse("billing.remindersDone", 409);
  if (openOn(c, invoice) <= 0) throw refuse("billing.invoicePaid", 409);
  const deadline =
    reminders.length > 0
      ? (reminders[reminders.length - 1].dueDate as string)
      : (invoice.dueDate as string | undefined);
  const today = todayDate();
  if (deadline !== undefined && deadline >= today) throw refuse("billing.reminderTooEarly", 409, { date: deadline });
  const { date, dueDate } = objectBody(c);
  const valid =
    isDate(date) &&
    isDate(dueDate) &&
    date <= today &&
    dueDate >= date &&
    dueDate <= addDays(date, REMINDER_MAX_DAYS) &&
    (deadline === undefined || date > deadline);
  if (!valid) throw refuse("billing.reminderInvalid");
  return changeInvoice(c, invoice, { reminders: [...reminders, { level: reminders.length + 1, date, dueDate }] });
}

function isMailAddress(text: string): boolean {
  return !/[\s<>"]/.test(text) && /^[^@]+@[^@]+\.[^@]+$/.test(text);
}

function addressList(value: Json | undefined, least: number): string[] {
  if (!Array.isArray(value) || value.some((one) => typeof one !== "string")) throw refuse("billing.mailInvalid");
  const list = value as string[];
  if (list.length < least || list.length > MAIL_MAX_RECIPIENTS || new Set(list).size !== list.length)
    throw refuse("billing.mailRecipientsInvalid");
  const invalid = list.find((address) => !isMailAddress(address));
  if (invalid !== undefined) throw refuse("billing.mailAddressInvalid", 400, { address: invalid });
  return list;
}

function checkAttachment(value: Json | undefined): void {
  if (!isObject(value) || typeof value.name !== "string" || typeof value.data !== "string")
    throw refuse("billing.mailInvalid");
  const bytes = BASE64.test(value.data) ? Buffer.from(value.data, "base64") : undefined;
  const isPdf = bytes !== undefined && bytes.subarray(0, 5).toString("latin1") === "%PDF-";
  if (value.name.trim() === "" || !isPdf || bytes.length > ATTACHMENT_MAX_BYTES)
    throw refuse("billing.mailAttachmentInvalid");
}

function sendMail(c: RouteContext): StoredRecord {
  const invoice = issuedInvoice(c, "billing.invoiceNotIssued");
  const body = objectBody(c);
  const to = addressList(body.to, 1);
  const cc = addressList(body.cc ?? [], 0);
  const { subject, text, reminder } = body;
  if (typeof subject !== "string" || typeof text !== "string") throw refuse("billing.mailInvalid");
  if (
    subject.trim() === "" ||
    [...subject].length > MAIL_SUBJECT_MAX ||
    text.trim() === "" ||
    [...text].length > MAIL_TEXT_MAX
  ) {
    throw refuse("billing.mailTextInvalid");
  }
  checkAttachment(body.attachment);
  const reminders = Array.isArray(invoice.reminders) ? (invoice.reminders as JsonObject[]) : [];
  if (reminder !== undefined && reminder !== null && !reminders.some((one) => one.level === reminder))
    throw refuse("billing.mailInvalid");
  const sent = Array.isArray(invoice.sent) ? invoice.sent : [];
  const mail: JsonObject = {
    at: now(),
    by: c.session.user.userId,
    to,
    cc,
    ...(typeof reminder === "number" ? { reminder } : {}),
  };
  return changeInvoice(c, invoice, { sent: [...sent, mail] });
}

export function paymentRoutes(): Route[] {
  return [
    // Cancelled payments too, marked by deletedAt.
    { method: "GET", pattern: "/billing/payments", handler: billing((c) => ok(paymentsOf(c).all().map(shownPayment))) },
    { method: "POST", pattern: "/billing/invoices/:id/payments", handler: billing((c) => ok(recordPayment(c))) },
    { method: "DELETE", pattern: "/billing/payments/:id", handler: billing(cancelPayment) },
    { method: "POST", pattern: "/billing/invoices/:id/reminders", handler: billing((c) => ok(recordReminder(c))) },
    { method: "POST", pattern: "/billing/invoices/:id/send", handler: billing((c) => ok(sendMail(c))) },
  ];
}
