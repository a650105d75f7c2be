// The service's own postings: an issued invoice or credit note books the debtors account against
// each line's income account and the VAT due per rate (the gross's rounding on the rounding
// account); a payment books the bank against the debtors; a cancelled payment's posting is
// reversed. Each obeys every rule a manual entry obeys; one that cannot be booked waits in the
// company's pending list with the reason, until it is tried again.
import type { Collection, StoredRecord } from "../collection";
import { isObject, ServiceError, type Json, type JsonObject } from "../http";
import type { TenantData } from "../store";
import { bookOnce, isReversed, reversedPostings } from "./accounting";
import { bankPaymentEntry } from "./bank";
import { accountingCurrency, accountsOf, entriesOf, isDate, todayDate } from "./books";
import { Books } from "./reports";
import { ratedCodeOf } from "./vat";

export const pendingInvoicesOf = (tenant: TenantData): Collection =>
  tenant.collection("pendingInvoicePostings", { prefix: "pi", revisioned: false });
export const pendingPaymentsOf = (tenant: TenantData): Collection =>
  tenant.collection("pendingPaymentPostings", { prefix: "pp", revisioned: false });
const invoicesOf = (tenant: TenantData): Collection =>
  tenant.collection("invoices", { prefix: "inv", revisioned: true });
const paymentsOf = (tenant: TenantData): Collection =>
  tenant.collection("payments", { prefix: "pay", revisioned: false });

/** The words of the entries' descriptions, in the company's language. */
const WORDS: Record<string, { invoice: string; creditNote: string; payment: string; cancelled: string }> = {
  en: {
    invoice: "Invoice",
    creditNote: "Credit note",
    payment: "Payment of invoice",
    cancelled: "Cancelled payment of invoice",
  },
  de: {
    invoice: "Rechnung",
    creditNote: "Gutschrift",
    payment: "Zahlung Rechnung",
    cancelled: "Stornierte Zahlung Rechnung",
  },
  fr: {
    invoice: "Facture",
    creditNote: "Note de crédit",
    payment: "Paiement facture",
    cancelled: "Paiement annulé facture",
  },
  it: {
    invoice: "Fattura",
    creditNote: "Nota di credito",
    payment: "Pagamento fattura",
    cancelled: "Pagamento annullato fattura",
  },
};

const wordsOf = (tenant: TenantData) => WORDS[String(tenant.tenant.defaultLanguage)] ?? WORDS.en;

const describe = (...parts: (Json | undefined)[]) =>
  parts.filter((part) => typeof part === "string" && part !== "").join(" · ");

const invoiceSource = (invoiceId: string) => `billing:invoice:${invoiceId}`;
const paymentSource = (paymentId: string) => `billing:payment:${paymentId}`;
const cancellationSource = (paymentId: string) => `billing:payment:${paymentId}:cancelled`;

/** The number of the live account that has the role, or the refusal that names the role. */
function roleAccount(tenant: TenantData, role: string): string {
  const account = accountsOf(tenant)
    .list()
    .find((candidate) => candidate.role === role);
  if (!account) throw new ServiceError(409, "accounting.roleMissing", { role });
  return String(account.number);
}

const unreadable = () => new ServiceError(422, "accounting.invoiceUnreadable");
const isInteger = (value: Json | undefined): value is number =>
  typeof value === "number" && Number.isSafeInteger(value);

interface ReadInvoice {
  date: string;
  lines: { net: number; vatRate: number; account?: string }[];
  vatByRate: { rate: number; amount: number }[];
  gross: number;
  rounding: number;
}

/** What posting needs of an invoice: its date, each line's net and rate, totals that add up. */
function readInvoice(invoice: StoredRecord): ReadInvoice {
  const totals = invoice.totals;
  if (!isDate(invoice.date) || !isObject(totals) || !Array.isArray(invoice.lines) || invoice.lines.length === 0)
    throw unreadable();
  const lines = invoice.lines.map((line) => {
    if (!isObject(line) || !isInteger(line.net) || !isInteger(line.vatRate)) throw unreadable();
    const account = typeof line.account === "string" && line.account.trim() !== "" ? line.account.trim() : undefined;
    return { net: line.net, vatRate: line.vatRate, account };
  });
  const vatByRate = (Array.isArray(totals.vatByRate) ? totals.vatByRate : []).map((row) => {
    if (!isObject(row) || !isInteger(row.rate) || !isInteger(row.amount)) throw unreadable();
    return { rate: row.rate, amount: row.amount };
  });
  const { netTotal, vatTotal, grossTotal, rounding = 0 } = totals;
  const sum = (values: number[]) => values.reduce((total, value) => total + value, 0);
  const addsUp =
    isInteger(netTotal) &&
    isInteger(vatTotal) &&
    isInteger(grossTotal) &&
    isInteger(rounding) &&
    sum(lines.map((line) => line.net)) === netTotal &&
    sum(vatByRate.map((row) => row.amount)) === vatTotal &&
    netTotal + vatTotal + rounding === grossTotal;
  if (!addsUp) throw unreadable();
  return { date: invoice.date, lines, vatByRate, gross: grossTotal, rounding };
}

/** The unit and rate of an amount in the document's currency; a foreign one at its price of the day. */
function currencyOf(tenant: TenantData, currency: string, date: string): JsonObject {
  if (currency === accountingCurrency(tenant)) return {};
  const rate = new Books(tenant).priceOn(currency, date);
  if (rate === undefined) throw new ServiceError(409, "accounting.priceMissing", { unit: currency, date });
  return { unit: currency, rate };
}

/** A line on one side: a positive amount debited, a negative one credited. */
function line(account: string, amount: number, extra: JsonObject = {}): JsonObject {
  return amount >= 0
    ? { account, debit: amount, credit: 0, ...extra }
    : { account, debit: 0, credit: -amount, ...extra };
}

/** The entry of an issued invoice; a credit note's is the same turned round. */
export function invoiceEntry(tenant: TenantData, invoice: StoredRecord): JsonObject & { source: string } {
  const read = readInvoice(invoice);
  const sign = typeof invoice.creditFor === "string" ? -1 : 1;
  const currency = currencyOf(tenant, String(invoice.currency ?? tenant.tenant.currency ?? "CHF"), read.date);
  const debtors = roleAccount(tenant, "debtors");
  // Income per account and rate, each line on its own account or the default income account.
  const income = new Map<string, { account: string; rate: number; amount: number }>();
  for (const { account = roleAccount(tenant, "defaultIncome"), vatRate, net } of read.lines) {
    const key = `${account} ${vatRate}`;
    const known = income.get(key) ?? { account, rate: vatRate, amount: 0 };
    income.set(key, { ...known, amount: known.amount + net });
  }
  const vatTag = (rate: number): JsonObject => {
    const code = rate > 0 ? ratedCodeOf(rate, read.date) : undefined;
    return code ? { vat: { code, rate } } : {};
  };
  const vatDue = read.vatByRate.filter((row) => row.amount !== 0);
  const postings = [
    line(debtors, sign * read.gross, currency),
    ...[...income.values()]
      .filter((one) => one.amount !== 0)
      .map((one) => line(one.account, -sign * one.amount, { ...currency, ...vatTag(one.rate) })),
    ...vatDue.map((row) => line(roleAccount(tenant, "vatDue"), -sign * row.amount, currency)),
    ...(read.rounding !== 0 ? [line(roleAccount(tenant, "roundingDifferences"), -sign * read.rounding, currency)] : []),
  ];
  const words = wordsOf(tenant);
  const customer = isObject(invoice.customer) ? invoice.customer.name : undefined;
  const title = `${sign < 0 ? words.creditNote : words.invoice} ${String(invoice.number ?? "")}`;
  return { date: read.date, description: describe(title, customer), source: invoiceSource(invoice.id), postings };
}

/** The fields that have a value. */
const present = (fields: Record<string, Json | undefined>): JsonObject =>
  Object.fromEntries(Object.entries(fields).filter(([, value]) => value !== undefined && value !== null)) as JsonObject;

/** The pending item of a record, made on its first refusal and kept with the last one's reason. */
function keepPending(pending: Collection, key: "invoiceId" | "paymentId", item: JsonObject, error: ServiceError): void {
  const reason = { error: error.code, details: error.details };
  const known = pending.all().find((candidate) => candidate[key] === item[key]);
  if (known) Object.assign(known, item, reason);
  else pending.seed({ ...item, ...reason });
}

function dropPending(pending: Collection, key: "invoiceId" | "paymentId", id: string): void {
  const known = pending.all().find((candidate) => candidate[key] === id);
  if (known) pending.remove(known.id);
}

/** Books the service's entry; a refusal leaves the item pending with its reason and is answered. */
function attempt(book: () => void, onRefusal: (error: ServiceError) => void): ServiceError | undefined {
  try {
    book();
    return undefined;
  } catch (error) {
    if (!(error instanceof ServiceError)) throw error;
    onRefusal(error);
    return error;
  }
}

/** Posts an issued invoice or credit note; a refusal keeps it waiting under "awaiting posting". */
export function postInvoice(tenant: TenantData, userId: string, invoice: StoredRecord): ServiceError | undefined {
  const pending = pendingInvoicesOf(tenant);
  const item = present({ invoiceId: invoice.id, number: invoice.number, issuedAt: invoice.issuedAt });
  return attempt(
    () => {
      bookOnce(tenant, userId, invoiceEntry(tenant, invoice));
      dropPending(pending, "invoiceId", invoice.id);
    },
    (error) => keepPending(pending, "invoiceId", item, error),
  );
}

/** The entry of a payment: from the bank under its transaction's source, else on the `bank` role's account. */
function paymentEntry(tenant: TenantData, payment: StoredRecord): (JsonObject & { source: string }) | undefined {
  const debtors = roleAccount(tenant, "debtors");
  const description = describe(
    `${wordsOf(tenant).payment} ${String(payment.invoiceNumber ?? "")}`,
    payment.customerName,
  );
  if (isObject(payment.bankTransaction)) {
    return bankPaymentEntry(tenant, payment.bankTransaction, debtors, description) as
      (JsonObject & { source: string }) | undefined;
  }
  const amount = Number(payment.amount);
  const currency = currencyOf(
    tenant,
    String(payment.currency ?? tenant.tenant.currency ?? "CHF"),
    String(payment.date),
  );
  return {
    date: payment.date,
    description,
    source: paymentSource(payment.id),
    postings: [line(roleAccount(tenant, "bank"), amount, currency), line(debtors, -amount, currency)],
  };
}

const paymentItem = (payment: StoredRecord): JsonObject =>
  present({
    paymentId: payment.id,
    invoiceNumber: payment.invoiceNumber,
    customerName: payment.customerName,
    cancelled: payment.deletedAt !== undefined,
    date: payment.date,
    amount: payment.amount,
    currency: payment.currency,
  });

/** The entry that posted a payment, kept on the payment for its cancellation. */
const postedEntryOf = (tenant: TenantData, payment: StoredRecord): StoredRecord | undefined =>
  typeof payment.postedEntryId === "string"
    ? entriesOf(tenant)
        .all()
        .find((entry) => entry.id === payment.postedEntryId)
    : undefined;

/** Posts a payment received; a bank transaction reconciled already (its money booked) is not posted again. */
export function postPayment(tenant: TenantData, userId: string, payment: StoredRecord): ServiceError | undefined {
  const pending = pendingPaymentsOf(tenant);
  return attempt(
    () => {
      const entry = paymentEntry(tenant, payment);
      if (entry) payment.postedEntryId = bookOnce(tenant, userId, entry).id;
      dropPending(pending, "paymentId", payment.id);
    },
    (error) => keepPending(pending, "paymentId", paymentItem(payment), error),
  );
}

/** Reverses the posting of a cancelled payment, dated today; one never posted has nothing to reverse. */
export function reversePayment(tenant: TenantData, userId: string, payment: StoredRecord): ServiceError | undefined {
  const pending = pendingPaymentsOf(tenant);
  const posted = postedEntryOf(tenant, payment);
  if (!posted || isReversed(tenant, posted)) {
    dropPending(pending, "paymentId", payment.id);
    return undefined;
  }
  const description = describe(
    `${wordsOf(tenant).cancelled} ${String(payment.invoiceNumber ?? "")}`,
    payment.customerName,
  );
  return attempt(
    () => {
      const reversal = {
        date: todayDate(),
        description,
        source: cancellationSource(payment.id),
        postings: reversedPostings(tenant, posted),
        reversalOf: posted.id,
      };
      bookOnce(tenant, userId, reversal);
      dropPending(pending, "paymentId", payment.id);
    },
    (error) => keepPending(pending, "paymentId", paymentItem(payment), error),
  );
}

/** Tries a pending invoice again: posted, it leaves the list; refused, the refusal is answered. */
export function retryInvoice(tenant: TenantData, userId: string, invoiceId: string): void {
  const known = pendingInvoicesOf(tenant)
    .all()
    .some((item) => item.invoiceId === invoiceId);
  const invoice = invoicesOf(tenant)
    .all()
    .find((candidate) => candidate.id === invoiceId && candidate.status === "issued");
  if (!known || !invoice) throw new ServiceError(404, "accounting.invoiceUnknown", { id: invoiceId });
  const refusal = postInvoice(tenant, userId, invoice);
  if (refusal) throw refusal;
}

/** Tries a pending payment again: its posting, or for a cancelled one its reversal. */
export function retryPayment(tenant: TenantData, userId: string, paymentId: string): void {
  const known = pendingPaymentsOf(tenant)
    .all()
    .some((item) => item.paymentId === paymentId);
  const payment = paymentsOf(tenant)
    .all()
    .find((candidate) => candidate.id === paymentId);
  if (!known || !payment) throw new ServiceError(404, "accounting.paymentUnknown", { id: paymentId });
  const refusal =
    payment.deletedAt === undefined ? postPayment(tenant, userId, payment) : reversePayment(tenant, userId, payment);
  if (refusal) throw refusal;
}
