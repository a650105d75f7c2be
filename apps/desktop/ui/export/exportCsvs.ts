// The lists of the export as CSV, one builder per file, with the columns a spreadsheet user reads:
// names in place of ids, yes or empty for flags, amounts in the decimals of their currency or unit.
import type { Account, Attachment, Contact, Entry, Invoice, ListEntry, Payment, User } from "../records/types";
import { csvAmount, csvText } from "./csv";

export type DecimalsOf = (code: string | null | undefined) => number;

const joined = (values: readonly string[] | null | undefined) => (values ?? []).join(", ");
const amount = (value: number | null | undefined, decimals: number) => csvAmount(value ?? undefined, decimals);
const byText = (a: string, b: string) => a.localeCompare(b);
const sorted = <T>(list: readonly T[], compare: (a: T, b: T) => number) => [...list].sort(compare);

export function usersCsv(users: readonly User[]): string {
  return csvText(
    ["email", "firstName", "lastName", "groups", "enabled", "status"],
    users.map((user) => [user.email, user.givenName, user.familyName, joined(user.groups), user.enabled, user.status]),
  );
}

/** A company by its name; a person by first, middle and last name. */
export function exportContactName(contact: Contact): string {
  if (contact.type === "company") return contact.name ?? "";
  return [contact.firstName, contact.middleName, contact.lastName].filter((part) => part).join(" ");
}

/** The names of the ids; an id the list does not hold stays as it is. */
function namesOf(ids: readonly string[] | null | undefined, list: readonly ListEntry[]): string {
  return joined((ids ?? []).map((id) => list.find((entry) => entry.id === id)?.name ?? id));
}

export interface ContactLists {
  groups: readonly ListEntry[];
  industries: readonly ListEntry[];
}

export function contactsCsv(contacts: readonly Contact[], lists: ContactLists): string {
  const header = [
    "number",
    "type",
    "name",
    "firstName",
    "lastName",
    "nameAddition",
    "uid",
    "vatNumber",
    "street",
    "houseNumber",
    "addressAddition",
    "postalCode",
    "city",
    "country",
    "email",
    "phone",
    "mobile",
    "website",
    "language",
    "groups",
    "industries",
    "lead",
    "mailHold",
    "discountPercent",
    "notes",
    "deletedAt",
    "erasedAt",
  ];
  const rows = sorted(contacts, (a, b) => a.number - b.number).map((contact) => {
    const address = contact.address ?? {};
    return [
      contact.number,
      contact.type,
      exportContactName(contact),
      contact.firstName,
      contact.lastName,
      contact.nameAddition,
      contact.uid,
      contact.vatNumber,
      address.street,
      address.houseNumber,
      address.addition,
      address.postalCode,
      address.city,
      address.country,
      contact.email,
      contact.phone,
      contact.mobile,
      contact.website,
      contact.language,
      namesOf(contact.groupIds, lists.groups),
      namesOf(contact.industryIds, lists.industries),
      contact.lead,
      contact.mailHold,
      amount(contact.discount, 2),
      contact.notes,
      contact.deletedAt,
      contact.erasedAt,
    ];
  });
  return csvText(header, rows);
}

/** By number in the locale's order, invoices without a number last, then by creation. */
function invoiceOrder(a: Invoice, b: Invoice): number {
  if (a.number && b.number) return byText(a.number, b.number) || byText(a.createdAt ?? "", b.createdAt ?? "");
  if (a.number) return -1;
  if (b.number) return 1;
  return byText(a.createdAt ?? "", b.createdAt ?? "");
}

/** What the payments that were not cancelled paid on the invoice. */
function paidOn(invoice: Invoice, payments: readonly Payment[]): number {
  return payments
    .filter((payment) => payment.invoiceId === invoice.id && !payment.deletedAt)
    .reduce((sum, payment) => sum + payment.amount, 0);
}

export function invoicesCsv(
  invoices: readonly Invoice[],
  payments: readonly Payment[],
  tenantCurrency: string | null | undefined,
  decimalsOf: DecimalsOf,
): string {
  const header = [
    "number",
    "status",
    "date",
    "dueDate",
    "customerNumber",
    "customer",
    "currency",
    "net",
    "vat",
    "gross",
    "creditNoteFor",
    "credited",
    "paid",
    "reference",
    "issuedAt",
    "deletedAt",
  ];
  const rows = sorted(invoices, invoiceOrder).map((invoice) => {
    const currency = invoice.currency || tenantCurrency;
    const decimals = decimalsOf(currency);
    const totals = invoice.totals;
    return [
      invoice.number,
      invoice.status,
      invoice.date,
      invoice.dueDate,
      invoice.customer?.number,
      invoice.customer?.name,
      currency,
      amount(totals?.netTotal, decimals),
      amount(totals?.vatTotal, decimals),
      amount(totals?.grossTotal, decimals),
      invoice.creditForNumber,
      amount(invoice.credited, decimals),
      invoice.status === "issued" ? csvAmount(paidOn(invoice, payments), decimals) : "",
      invoice.payment?.reference,
      invoice.issuedAt,
      invoice.deletedAt,
    ];
  });
  return csvText(header, rows);
}

export function paymentsCsv(
  payments: readonly Payment[],
  tenantCurrency: string | null | undefined,
  decimalsOf: DecimalsOf,
): string {
  const header = [
    "date",
    "invoiceNumber",
    "customer",
    "amount",
    "currency",
    "bankAccount",
    "bankTransaction",
    "createdAt",
    "cancelledAt",
  ];
  const rows = sorted(payments, (a, b) => byText(a.date, b.date)).map((payment) => {
    const currency = payment.currency || tenantCurrency;
    return [
      payment.date,
      payment.invoiceNumber,
      payment.customerName,
      csvAmount(payment.amount, decimalsOf(currency)),
      currency,
      payment.bankTransaction?.iban,
      payment.bankTransaction?.id,
      payment.createdAt,
      payment.deletedAt,
    ];
  });
  return csvText(header, rows);
}

export function accountsCsv(accounts: readonly Account[]): string {
  const numberOf = new Map(accounts.map((account) => [account.id, account.number]));
  const rows = sorted(accounts, (a, b) => byText(a.number, b.number)).map((account) => [
    account.number,
    account.name,
    account.group,
    account.parentId ? numberOf.get(account.parentId) : undefined,
    account.type,
    account.role,
    account.vatCode,
    joined(account.units),
    account.deletedAt,
  ]);
  return csvText(["number", "name", "group", "parent", "type", "role", "vatCode", "units", "archivedAt"], rows);
}

/** One row per posting, entries by date and then number. */
export function journalCsv(
  entries: readonly Entry[],
  accounts: readonly Account[],
  accountingCurrency: string,
  decimalsOf: DecimalsOf,
): string {
  const nameOf = new Map(accounts.map((account) => [account.number, account.name]));
  const header = [
    "entry",
    "number",
    "date",
    "description",
    "account",
    "accountName",
    "unit",
    "debit",
    "credit",
    "rate",
    `value${accountingCurrency}`,
    "vatCode",
    "reversalOf",
    "source",
  ];
  const ordered = sorted(entries, (a, b) => byText(a.date, b.date) || a.number - b.number);
  const rows = ordered.flatMap((entry) =>
    entry.postings.map((posting) => {
      const decimals = decimalsOf(posting.unit || accountingCurrency);
      const side = (value: number | null | undefined) => (value ? csvAmount(value, decimals) : "");
      return [
        entry.id,
        entry.number,
        entry.date,
        entry.description,
        posting.account,
        nameOf.get(posting.account),
        posting.unit === accountingCurrency ? "" : posting.unit,
        side(posting.debit),
        side(posting.credit),
        posting.rate,
        amount(posting.value, decimalsOf(accountingCurrency)),
        posting.vat?.code,
        entry.reversalOf,
        entry.source,
      ];
    }),
  );
  return csvText(header, rows);
}

/** `fileOf` gives the path under files/ written for a hash, or nothing when that file failed. */
export function attachmentsCsv(
  attachments: readonly Attachment[],
  fileOf: (sha256: string) => string | undefined,
): string {
  const ordered = sorted(
    attachments,
    (a, b) => byText(a.entryId, b.entryId) || byText(a.attachedAt ?? "", b.attachedAt ?? ""),
  );
  const rows = ordered.map((attachment) => [
    attachment.entryId,
    fileOf(attachment.sha256),
    attachment.name,
    attachment.type,
    attachment.size,
    attachment.sha256,
    attachment.attachedAt,
    attachment.source,
  ]);
  return csvText(["entry", "file", "name", "type", "size", "sha256", "attachedAt", "source"], rows);
}
