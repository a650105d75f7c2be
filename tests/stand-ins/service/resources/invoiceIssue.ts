// Issuing a draft as the service does it: the next number of its year, the customer and the
// company as they are at that moment, the QR-bill's payment reference, and on a credit note the
// amount taken off the invoice it credits.
import type { Collection, StoredRecord } from "../collection";
import { isObject, ServiceError, type Json, type JsonObject } from "../http";
import { invoicePayment } from "./paymentReference";

const refuse = (code: string, status = 400) => new ServiceError(status, code);

const filled = (value: Json | undefined): value is string => typeof value === "string" && value.trim() !== "";

/** "2025-003": the year of the invoice date and the next free count of that year. */
export function nextInvoiceNumber(invoices: readonly StoredRecord[], date: string): string {
  const prefix = `${date.slice(0, 4)}-`;
  const counts = invoices
    .map((invoice) => invoice.number)
    .filter((number): number is string => typeof number === "string" && number.startsWith(prefix))
    .map((number) => Number(number.slice(prefix.length)) || 0);
  return `${prefix}${String(Math.max(0, ...counts) + 1).padStart(3, "0")}`;
}

function hasTown(address: Json | undefined): boolean {
  return isObject(address) && filled(address.postalCode) && filled(address.city);
}

function personName(contact: StoredRecord): string {
  return [contact.firstName, contact.lastName].filter(filled).join(" ");
}

/** The customer as the invoice keeps it: its name, number, VAT number, address and language. */
function customerSnapshot(contact: StoredRecord): JsonObject {
  const name = contact.type === "company" ? String(contact.name ?? "") : personName(contact);
  const snapshot: JsonObject = { number: contact.number ?? null, name, address: contact.address ?? null };
  for (const key of ["nameAddition", "vatNumber", "language"]) if (filled(contact[key])) snapshot[key] = contact[key];
  return Object.fromEntries(Object.entries(snapshot).filter(([, value]) => value !== null));
}

function creditorSnapshot(tenant: JsonObject): JsonObject {
  const company = isObject(tenant.company) ? tenant.company : {};
  const snapshot: JsonObject = { name: String(tenant.name ?? "") };
  for (const key of ["address", "phone", "email", "website", "vatNumber"])
    if (company[key] !== undefined) snapshot[key] = company[key];
  return snapshot;
}

/** An invoice is paid by a reference made from its number; a credit note is not paid. */
function paymentOf(tenant: JsonObject, number: string): JsonObject | undefined {
  const iban = isObject(tenant.company) ? tenant.company.iban : undefined;
  if (!filled(iban)) return undefined;
  return invoicePayment(iban, number);
}

export interface IssueContext {
  invoices: Collection;
  contacts: Collection;
  tenant: JsonObject;
  userId: string;
  today: string;
}

function checkIssuable(
  draft: StoredRecord,
  context: IssueContext,
): { customer: StoredRecord; credited?: StoredRecord } {
  if (draft.deletedAt !== undefined) throw refuse("common.deleted", 409);
  if (draft.status !== "draft") throw refuse("billing.invoiceNotDraft", 409);
  const customer = context.contacts.list().find((contact) => contact.id === draft.customerId);
  if (!customer) throw refuse("billing.customerUnknown");
  if (!hasTown(customer.address)) throw refuse("billing.customerAddressMissing");
  if (!hasTown(isObject(context.tenant.company) ? context.tenant.company.address : undefined))
    throw refuse("billing.companyAddressMissing");
  if (typeof draft.creditFor !== "string") return { customer };
  const credited = context.invoices.get(draft.creditFor);
  const left = grossOf(credited) - Number(credited.credited ?? 0);
  if (grossOf(draft) > left) throw refuse("billing.creditTooHigh");
  return { customer, credited };
}

const grossOf = (invoice: StoredRecord) => Number((invoice.totals as JsonObject | undefined)?.grossTotal ?? 0);

/** Issues the draft; a credit note adds its gross to the `credited` of the invoice it credits. */
export function issueInvoice(id: string, context: IssueContext): StoredRecord {
  const { invoices, tenant, userId, today } = context;
  const draft = invoices.get(id);
  const { customer, credited } = checkIssuable(draft, context);
  const date = typeof draft.date === "string" ? draft.date : today;
  const number = nextInvoiceNumber(invoices.all(), date);
  const payment = credited ? undefined : paymentOf(tenant, number);
  const issued = invoices.update(
    id,
    {
      revision: draft.revision ?? null,
      status: "issued",
      number,
      date,
      issuedAt: new Date().toISOString(),
      customer: customerSnapshot(customer),
      creditor: creditorSnapshot(tenant),
      ...(payment ? { payment } : {}),
      ...(credited?.number ? { creditForNumber: credited.number } : {}),
    },
    userId,
  );
  if (credited)
    invoices.update(
      credited.id,
      { revision: credited.revision ?? null, credited: Number(credited.credited ?? 0) + grossOf(draft) },
      userId,
    );
  return issued;
}
