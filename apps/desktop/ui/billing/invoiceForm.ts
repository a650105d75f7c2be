// The invoice as the editor holds it: typed text in, the request body and preview totals out.
import { parseScaledAmount, withoutGrouping } from "../core/amounts";
import { addDays } from "../core/dates";
import { parsePercent, parsePercentWithSign } from "../core/format";
import type { Contact, Invoice, InvoiceLine, LineDiscount, Product } from "../records/types";
import {
  defaultPaymentDays,
  discountedNet,
  discountedNetBig,
  exactDecimal,
  formatRate,
  formatSignedAmount,
  invoiceNotesMax,
  lineNet,
  RunningTotals,
  totalsOfLineAmounts,
  type LineAmount,
  type Totals,
} from "./calc";

export type DiscountKind = "rate" | "amount";

export interface InvoiceLineForm {
  description: string;
  quantity: string;
  unitPrice: string;
  vatRate: string;
  account: string;
  discount: string;
  discountKind: DiscountKind;
}

export interface InvoiceForm {
  customerId: string;
  date: string;
  dueDate: string;
  language: string;
  lines: InvoiceLineForm[];
  notes: string;
  creditFor?: string;
}

export interface InvoiceLineBody {
  description: string;
  quantity: number;
  unitPrice: number;
  vatRate: number;
  account?: string;
  discount?: LineDiscount;
}

export interface InvoiceBody {
  customerId: string;
  date?: string;
  dueDate?: string;
  language?: string;
  lines: InvoiceLineBody[];
  notes?: string;
  creditFor?: string;
}

export type DraftCheck = { body: InvoiceBody } | { error: string; line?: number };

export interface DraftSettings {
  scale: number;
  vatRegistered: boolean;
}

function sameValue(a: { digits: bigint; decimals: number }, b: { digits: bigint; decimals: number }): boolean {
  return a.digits * 10n ** BigInt(b.decimals) === b.digits * 10n ** BigInt(a.decimals);
}

/**
 * A quantity above 0 with at most four decimals. It travels as a JSON number, so one that a
 * number cannot hold exactly (too many digits) is refused rather than silently changed.
 */
export function parseQuantity(text: string): number | undefined {
  const match = /^([0-9]+)(?:[.,]([0-9]{1,4}))?$/.exec(withoutGrouping(text));
  if (!match) return undefined;
  const [, whole, fraction = ""] = match;
  const value = Number(`${whole}.${fraction || "0"}`);
  // Beyond the largest number, the digits read as Infinity: no quantity either.
  if (!(value > 0 && Number.isFinite(value))) return undefined;
  const typed = { digits: BigInt(whole + fraction), decimals: fraction.length };
  return sameValue(exactDecimal(value), typed) ? value : undefined;
}

/** A typed amount with an optional leading "-", in minor units at the given scale. */
export function parseSignedAmount(text: string, scale: number): number | undefined {
  const trimmed = text.trim();
  const negative = trimmed.startsWith("-");
  const value = parseScaledAmount(negative ? trimmed.slice(1) : trimmed, scale);
  if (value === undefined) return undefined;
  return negative && value !== 0 ? -value : value;
}

export type DiscountParse = LineDiscount | null | "invalid";

/** A line's discount text; the net, when known, bounds it (none on a negative line). */
export function parseDiscount(
  line: Pick<InvoiceLineForm, "discount" | "discountKind">,
  net: number | undefined,
  scale: number,
): DiscountParse {
  const text = line.discount.trim();
  if (!text) return null;
  if (line.discountKind === "rate") {
    const percent = parsePercentWithSign(text);
    if (percent.kind !== "value") return "invalid";
    if (percent.value === 0) return null;
    if (net !== undefined && net < 0) return "invalid";
    return { rate: percent.value };
  }
  const amount = parseScaledAmount(text, scale);
  if (amount === undefined) return "invalid";
  if (amount === 0) return null;
  if (net !== undefined && amount > Math.max(0, net)) return "invalid";
  return { amount };
}

/** The line's VAT rate: 0 when blank or when the tenant is not registered; none when unreadable. */
function lineVatRate(text: string, vatRegistered: boolean): number | undefined {
  if (!vatRegistered) return 0;
  const percent = parsePercent(text);
  if (percent.kind === "invalid") return undefined;
  return percent.kind === "value" ? percent.value : 0;
}

/** A line's own check: skipped when blank, else its body with its amount less discount, or its first problem. */
type LineCheck = "blank" | { error: string } | { body: InvoiceLineBody; amount: bigint };

/** A line as the preview counts it; null for a line it leaves out. */
type PreviewTerm = LineAmount | null;

/**
 * What a line's text reads as, kept with the line. An edit makes a new object of the line it
 * changes and keeps the others, so a keystroke reads its own line again and the totals add up
 * what the other lines were read as.
 */
interface LineReading {
  scale: number;
  vatRegistered: boolean;
  check?: LineCheck;
  preview?: PreviewTerm;
}

const readings = new WeakMap<InvoiceLineForm, LineReading>();

function readingOf(line: InvoiceLineForm, { scale, vatRegistered }: DraftSettings): LineReading {
  const kept = readings.get(line);
  if (kept && kept.scale === scale && kept.vatRegistered === vatRegistered) return kept;
  const reading: LineReading = { scale, vatRegistered };
  readings.set(line, reading);
  return reading;
}

function keptCheck(line: InvoiceLineForm, settings: DraftSettings): LineCheck {
  const reading = readingOf(line, settings);
  return (reading.check ??= checkLine(line, settings));
}

function keptPreviewTerm(line: InvoiceLineForm, settings: DraftSettings): PreviewTerm {
  const reading = readingOf(line, settings);
  if (reading.preview === undefined) reading.preview = previewTerm(line, settings);
  return reading.preview;
}

function checkLine(line: InvoiceLineForm, { scale, vatRegistered }: DraftSettings): LineCheck {
  const description = line.description.trim();
  if (!description && !line.unitPrice.trim()) return "blank";
  if (!description) return { error: "billing.lineDescription" };
  const quantity = parseQuantity(line.quantity);
  if (quantity === undefined) return { error: "billing.lineQuantity" };
  const unitPrice = parseSignedAmount(line.unitPrice, scale);
  if (unitPrice === undefined) return { error: "billing.linePrice" };
  const vatRate = lineVatRate(line.vatRate, vatRegistered);
  if (vatRate === undefined) return { error: "billing.lineVat" };
  const discount = parseDiscount(line, safeLineNet(quantity, unitPrice), scale);
  if (discount === "invalid") return { error: "billing.lineDiscount" };
  const account = line.account.trim().split(/\s+/)[0];
  return {
    body: {
      description,
      quantity,
      unitPrice,
      vatRate,
      ...(account ? { account } : {}),
      ...(discount ? { discount } : {}),
    },
    amount: discountedNetBig({ quantity, unitPrice, discount }),
  };
}

/** The request body of a form, or the first problem in the order the editor reports them. */
export function validateInvoiceDraft(form: InvoiceForm, settings: DraftSettings): DraftCheck {
  if (!form.customerId) return { error: "billing.customerMissing" };
  const lines: InvoiceLineBody[] = [];
  // A form that passes holds its totals in any currency, whatever its rounding step.
  const totals = new RunningTotals([1, 5]);
  for (const [index, line] of form.lines.entries()) {
    const number = index + 1;
    const check = keptCheck(line, settings);
    if (check === "blank") continue;
    if ("error" in check) return { error: check.error, line: number };
    if (!totals.add(check.body.vatRate, check.amount)) return { error: "billing.lineTooLarge", line: number };
    lines.push(check.body);
  }
  if (lines.length === 0) return { error: "billing.linesMissing" };
  // An invoice below zero would be sent for payment; what is owed back is a credit note's.
  if (form.creditFor === undefined && totals.totals(1).gross < 0) return { error: "billing.totalNegative" };
  const notes = form.notes.trim();
  if ([...notes].length > invoiceNotesMax) return { error: "billing.notesInvalid" };
  return {
    body: {
      customerId: form.customerId,
      ...(form.date ? { date: form.date } : {}),
      ...(form.dueDate ? { dueDate: form.dueDate } : {}),
      ...(form.language ? { language: form.language } : {}),
      lines,
      ...(notes ? { notes } : {}),
      ...(form.creditFor !== undefined ? { creditFor: form.creditFor } : {}),
    },
  };
}

export interface Refusal {
  error: string;
  line?: number;
}

/**
 * Whether what the check refused is still wrong in the form as it is now: the refusal of a field
 * (the customer, a line's field) goes once that field is valid, whatever else the form holds.
 */
export function refusalStands(form: InvoiceForm, refusal: Refusal, settings: DraftSettings): boolean {
  if (refusal.error === "billing.customerMissing") return !form.customerId;
  if (refusal.line !== undefined && refusal.error !== "billing.lineTooLarge") {
    const line = form.lines[refusal.line - 1];
    const check = line && keptCheck(line, settings);
    return typeof check === "object" && "error" in check && check.error === refusal.error;
  }
  // The lines, the notes: a missing customer, a refusal of its own, must not hide these.
  const check = validateInvoiceDraft({ ...form, customerId: form.customerId || "-" }, settings);
  return "error" in check && check.error === refusal.error && check.line === refusal.line;
}

/** A line as the preview counts it: left out while unreadable; an unreadable discount counts as none. */
function previewTerm(line: InvoiceLineForm, { scale, vatRegistered }: DraftSettings): PreviewTerm {
  const quantity = parseQuantity(line.quantity);
  const unitPrice = parseSignedAmount(line.unitPrice, scale);
  const vatRate = lineVatRate(line.vatRate, vatRegistered);
  if (quantity === undefined || unitPrice === undefined || vatRate === undefined) return null;
  const net = safeLineNet(quantity, unitPrice);
  // A line whose amount no number holds cannot be previewed; the service refuses it.
  if (net === undefined) return null;
  const discount = parseDiscount(line, net, scale);
  return { vatRate, amount: discountedNet(quantity, unitPrice, discount === "invalid" ? null : discount) };
}

/** Preview totals of the lines that can be read. */
export function draftTotals(form: Pick<InvoiceForm, "lines">, settings: DraftSettings & { step: number }): Totals {
  const counted: LineAmount[] = [];
  for (const line of form.lines) {
    const term = keptPreviewTerm(line, settings);
    if (term) counted.push(term);
  }
  // A line that takes the totals past what a number holds is left out too: the form check refuses it.
  return totalsOfLineAmounts(counted, settings.step);
}

function safeLineNet(quantity: number, unitPrice: number): number | undefined {
  try {
    return lineNet(quantity, unitPrice);
  } catch {
    return undefined;
  }
}

/** A number as plain decimal text, never in exponent form. */
function decimalText(value: number): string {
  const { digits, decimals } = exactDecimal(value);
  const text = (digits < 0n ? -digits : digits).toString().padStart(decimals + 1, "0");
  const plain = decimals ? `${text.slice(0, -decimals)}.${text.slice(-decimals)}` : text;
  return (digits < 0n ? "-" : "") + plain;
}

export function discountToForm(
  discount: LineDiscount | null | undefined,
  scale: number,
): Pick<InvoiceLineForm, "discount" | "discountKind"> {
  if (!discount) return { discount: "", discountKind: "rate" };
  if ("rate" in discount) return { discount: formatRate(discount.rate), discountKind: "rate" };
  return { discount: formatSignedAmount(discount.amount, scale), discountKind: "amount" };
}

export function customerDiscountText(contact: Pick<Contact, "discount"> | null | undefined): string {
  return contact?.discount ? formatRate(contact.discount) : "";
}

export function emptyInvoiceLine(vatRate = "", discount = ""): InvoiceLineForm {
  return { description: "", quantity: "1", unitPrice: "", vatRate, account: "", discount, discountKind: "rate" };
}

export function newInvoiceDraft(date: string, defaultVat = ""): InvoiceForm {
  return {
    customerId: "",
    date,
    dueDate: addDays(date, defaultPaymentDays),
    language: "",
    lines: [emptyInvoiceLine(defaultVat)],
    notes: "",
  };
}

/** Stored lines as the editors' typed text. */
export function linesToForm(lines: readonly InvoiceLine[], scale: number): InvoiceLineForm[] {
  return lines.map((line) => ({
    description: line.description,
    quantity: decimalText(line.quantity),
    unitPrice: formatSignedAmount(line.unitPrice, scale),
    vatRate: formatRate(line.vatRate),
    account: line.account ?? "",
    ...discountToForm(line.discount, scale),
  }));
}

export function invoiceToDraft(invoice: Invoice, scale: number): InvoiceForm {
  return {
    customerId: invoice.customerId,
    date: invoice.date ?? "",
    dueDate: invoice.dueDate ?? "",
    language: invoice.language ?? "",
    lines: linesToForm(invoice.lines, scale),
    notes: invoice.notes ?? "",
    ...(invoice.creditFor ? { creditFor: invoice.creditFor } : {}),
  };
}

export function creditNoteDraft(invoice: Invoice, date: string, scale: number): InvoiceForm {
  const { language, lines } = invoiceToDraft(invoice, scale);
  return { customerId: invoice.customerId, date, dueDate: "", language, lines, notes: "", creditFor: invoice.id };
}

export function productToLine(product: Product, scale: number, discount = ""): InvoiceLineForm {
  return {
    description: product.name,
    quantity: "1",
    unitPrice: formatSignedAmount(product.unitPrice, scale),
    vatRate: formatRate(product.vatRate ?? 0),
    account: product.account ?? "",
    discount,
    discountKind: "rate",
  };
}

/**
 * Lines without a discount of their own get the customer's standing discount. When the customer
 * changes, a line that holds the previous customer's standing discount as it came (the same
 * text, in percent) takes the new customer's, or none; every other discount stays as typed.
 */
export function applyCustomerDiscount(
  lines: InvoiceLineForm[],
  contact: Pick<Contact, "discount"> | null | undefined,
  previous?: Pick<Contact, "discount"> | null,
): InvoiceLineForm[] {
  const discount = customerDiscountText(contact);
  const previousDiscount = customerDiscountText(previous);
  if (!discount && !previousDiscount) return lines;
  const follows = (line: InvoiceLineForm) =>
    line.discount.trim() === "" ||
    (previousDiscount !== "" && line.discountKind === "rate" && line.discount === previousDiscount);
  return lines.map((line) =>
    follows(line) && line.discount !== discount ? { ...line, discount, discountKind: "rate" } : line,
  );
}

export function customerLanguage(contact: Pick<Contact, "language"> | null | undefined, fallback: string): string {
  return contact?.language || fallback;
}
