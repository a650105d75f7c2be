// Readings of records that several screens share.
import type { InvoiceLine, Tenant } from "./types";

/** A tenant without the setting counts as registered for VAT. */
export function isVatRegistered(tenant: Pick<Tenant, "vatRegistered">): boolean {
  return tenant.vatRegistered !== false;
}

/** An invoice shows its VAT columns where the company is registered, or where a line carries VAT all the same. */
export function showsInvoiceVat(
  tenant: Pick<Tenant, "vatRegistered">,
  lines: readonly Pick<InvoiceLine, "vatRate">[],
): boolean {
  return isVatRegistered(tenant) || lines.some((line) => line.vatRate > 0);
}

/** Liechtenstein is in the Swiss VAT area: its companies charge the Swiss rates. */
export function chargesSwissVat(country: string | null | undefined): boolean {
  return country === "CH" || country === "LI";
}

export function invoicingCurrency(tenant: Pick<Tenant, "currency">): string {
  return tenant.currency || "CHF";
}

/** The region of the formatting locale and the home country of documents. */
export function homeCountry(tenant: Pick<Tenant, "country">): string {
  return tenant.country || "CH";
}

export function accountingCurrency(tenant: Pick<Tenant, "accountingCurrency">): string {
  return tenant.accountingCurrency || "CHF";
}

/** An IBAN as banks and the QR-bill take it, and as it is stored: upper case, no blanks. */
export function normalIban(iban: string): string {
  return iban.replace(/\s+/gu, "").toUpperCase();
}

export const BANK_SOURCE_PREFIX = "import:bank:";

const KEPT_IN_SOURCE = /^[A-Za-z0-9.-]$/;
const ALL_KEPT_IN_SOURCE = /^[A-Za-z0-9.-]*$/;
const utf8 = new TextEncoder();

/** Writes every character outside A-Z, a-z, 0-9, "." and "-" as "_" and hex per UTF-8 byte. */
export function escapeSourcePart(text: string): string {
  // Most ids need no escape, and every transaction of a statement is looked up by its source.
  if (ALL_KEPT_IN_SOURCE.test(text)) return text;
  let escaped = "";
  for (const character of text) {
    if (KEPT_IN_SOURCE.test(character)) {
      escaped += character;
      continue;
    }
    for (const byte of utf8.encode(character)) escaped += `_${byte.toString(16).toUpperCase().padStart(2, "0")}`;
  }
  return escaped;
}

/** The source of an entry booked from a bank transaction; a bank match is listed under it too. */
export function bankSource(iban: string, transactionId: string): string {
  return `${BANK_SOURCE_PREFIX}${iban}:${escapeSourcePart(transactionId)}`;
}
