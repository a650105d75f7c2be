// The Swiss QR-bill: when a document gets one, its data, the payload the code carries, the code
// itself and the display forms of reference and amount.
import qrcode from "qrcode-generator";
import { compact } from "../core/format";
import { normalIban } from "../records/helpers";
import type { Address, Invoice } from "../records/types";

export interface QrParty {
  name: string;
  street: string;
  houseNumber: string;
  postalCode: string;
  city: string;
  country: string;
}

export interface QrBillData {
  iban: string;
  creditor: QrParty;
  amount: number;
  currency: string;
  debtor: QrParty | null;
  referenceType: string;
  reference: string | null;
  message: string;
}

/** What a QR-bill reads from an invoice. */
export type QrInvoice = Pick<Invoice, "currency" | "payment" | "creditor" | "customer">;

/** The standard's largest amount: 999,999,999.99. */
export const qrAmountMax = 99_999_999_999;
/** The standard allows codes up to version 25 (117 modules a side) at level M. */
const qrModulesMax = 117;

const qrCurrencies = ["CHF", "EUR"];

/** A Swiss or Liechtenstein account, the only ones a QR-bill pays into. */
const qrAccount = (iban: string) => /^(CH|LI)/.test(iban);

export function qrBillApplies(iban: string | null | undefined, currency: string): boolean {
  return !!iban && qrAccount(iban) && qrCurrencies.includes(currency);
}

// The letters that people write before a postal code for their country: its ISO code, and for the
// neighbours the older vehicle sign.
const POSTAL_PREFIXES: Readonly<Record<string, readonly string[]>> = {
  DE: ["D"],
  AT: ["A"],
  FR: ["F"],
  IT: ["I"],
  LI: ["FL"],
};

/**
 * The postal code without a leading prefix of the party's own country ("D-78462" in DE is 78462):
 * the country is its own element of the payload, and the payment part writes it before the code.
 */
export function postalCodeWithoutCountry(postalCode: string, country: string): string {
  const upper = postalCode.toUpperCase();
  for (const prefix of [country, ...(POSTAL_PREFIXES[country] ?? [])]) {
    if (!upper.startsWith(`${prefix}-`)) continue;
    const rest = postalCode.slice(prefix.length + 1).trim();
    if (rest) return rest;
  }
  return postalCode;
}

export function qrParty(
  name: string | null | undefined,
  address: Address | null | undefined,
  home: string,
): QrParty | null {
  const trimmed = (value: string | null | undefined) => (value ?? "").trim();
  const country = trimmed(address?.country) || home;
  const postalCode = postalCodeWithoutCountry(trimmed(address?.postalCode), country);
  const city = trimmed(address?.city);
  if (!trimmed(name) || !postalCode || !city) return null;
  return {
    name: name!.trim(),
    street: trimmed(address?.street),
    houseNumber: trimmed(address?.houseNumber),
    postalCode,
    city,
    country,
  };
}

/** Why an invoice carries no QR-bill, for the screens to say so. */
export type QrBillMissing = "noIban" | "foreignIban" | "currency" | "amount" | "companyAddress";

export type QrBillCheck = { data: QrBillData } | { missing: QrBillMissing };

/**
 * The QR-bill of an invoice, or why it has none. The IBAN is taken upper case and without blanks,
 * so that one kept as typed still makes its QR-bill.
 */
export function qrBillCheck(invoice: QrInvoice, home: string, title: string, amount: number): QrBillCheck {
  const payment = invoice.payment;
  if (!payment?.iban?.trim()) return { missing: "noIban" };
  const iban = normalIban(payment.iban);
  const currency = invoice.currency ?? "";
  if (!qrBillApplies(iban, currency)) return { missing: qrAccount(iban) ? "currency" : "foreignIban" };
  if (amount <= 0 || amount > qrAmountMax) return { missing: "amount" };
  const creditor = qrParty(invoice.creditor?.name, invoice.creditor?.address, home);
  if (!creditor) return { missing: "companyAddress" };
  return {
    data: {
      iban,
      creditor,
      amount,
      currency,
      debtor: qrParty(invoice.customer?.name, invoice.customer?.address, home),
      referenceType: payment.referenceType ?? "",
      reference: payment.reference ?? null,
      message: title,
    },
  };
}

export function qrBillData(invoice: QrInvoice, home: string, title: string, amount: number): QrBillData | null {
  const check = qrBillCheck(invoice, home, title, amount);
  return "data" in check ? check.data : null;
}

// Printable ASCII, Latin-1 supplement, Latin Extended-A, Ș ș Ț ț and the euro sign.
const outsideQrCharacterSet = /[^\u0020-\u007e\u00a0-\u017f\u0218-\u021b\u20ac]/gu;

// Typographic apostrophes and dashes lie outside the set; their plain forms read right on the
// bank's screen, where "." would not.
const typographic: [RegExp, string][] = [
  [/\u2019/gu, "'"],
  [/[\u2013\u2014]/gu, "-"],
];

/** Text cleaned to the QR-bill character set and cut to n characters, never ending in a blank. */
export function qrText(text: string | null | undefined, length: number): string {
  let cleaned = (text ?? "").replace(/\s+/gu, " ").trim().normalize("NFC");
  for (const [pattern, plain] of typographic) cleaned = cleaned.replace(pattern, plain);
  return cleaned.replace(outsideQrCharacterSet, ".").slice(0, length).trimEnd();
}

export function qrAmountText(amount: number): string {
  const cents = Math.abs(amount % 100);
  return `${Math.trunc(amount / 100)}.${String(cents).padStart(2, "0")}`;
}

function partyElements(party: QrParty | null): string[] {
  if (!party) return ["", "", "", "", "", "", ""];
  return [
    "S",
    qrText(party.name, 70),
    qrText(party.street, 70),
    qrText(party.houseNumber, 16),
    qrText(party.postalCode, 16),
    qrText(party.city, 35),
    party.country.toUpperCase(),
  ];
}

export function buildQrBillPayload(data: QrBillData): string {
  const ultimateCreditor = ["", "", "", "", "", "", ""];
  const reference = data.referenceType === "NON" ? "" : compact(data.reference ?? "");
  return [
    "SPC",
    "0200",
    "1",
    compact(data.iban),
    ...partyElements(data.creditor),
    ...ultimateCreditor,
    qrAmountText(data.amount),
    data.currency,
    ...partyElements(data.debtor),
    data.referenceType,
    reference,
    qrText(data.message, 140),
    "EPD",
  ].join("\n");
}

export interface QrMatrix {
  size: number;
  dark(row: number, column: number): boolean;
}

/** The code of the payload's UTF-8 bytes in one byte-mode segment, level M, smallest version. */
export function makeQrMatrix(payload: string): QrMatrix {
  const bytes = new TextEncoder().encode(payload);
  const code = qrcode(0, "M");
  // The library's byte mode takes one character per byte (its code & 0xff).
  code.addData(String.fromCharCode(...bytes), "Byte");
  try {
    code.make();
  } catch (error) {
    throw new Error(`QR-bill payload of ${bytes.length} bytes does not fit a QR code: ${String(error)}`);
  }
  const size = code.getModuleCount();
  if (size > qrModulesMax) {
    throw new Error(
      `QR-bill payload of ${bytes.length} bytes needs a QR code of ${size} modules; the QR-bill allows at most ${qrModulesMax} (version 25, level M)`,
    );
  }
  return { size, dark: (row, column) => code.isDark(row, column) };
}

export function formatPaymentReference(type: string, reference: string | null | undefined): string {
  if (!reference || type === "NON") return "";
  const value = compact(reference);
  if (type === "QRR") {
    // Groups of five counted from the right, the short group first.
    const head = value.length % 5;
    const groups = head ? [value.slice(0, head)] : [];
    for (let i = head; i < value.length; i += 5) groups.push(value.slice(i, i + 5));
    return groups.join(" ");
  }
  return value.replace(/(.{4})(?=.)/g, "$1 ");
}

export function formatQrAmount(amount: number): string {
  const [whole, cents] = qrAmountText(amount).split(".");
  return `${whole.replace(/\B(?=(\d{3})+$)/g, " ")}.${cents}`;
}

export function qrPartyLines(party: QrParty, home: string): string[] {
  const town = [party.postalCode, party.city].filter((part) => part.trim()).join(" ");
  const lines = [
    party.name,
    [party.street, party.houseNumber].filter((part) => part.trim()).join(" "),
    party.country === home ? town : `${party.country}-${town}`,
  ];
  return lines.filter((line) => line.trim());
}
