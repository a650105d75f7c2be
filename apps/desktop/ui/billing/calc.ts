// Billing arithmetic. Amounts are integers of minor units; every product and quotient is taken
// exactly in big integers, so nothing passes through floating point on the way to a total.
import { toDecimalString } from "../core/format";
import { keptUntilSignOut } from "../base/signOut";
import type { Invoice, LineDiscount, VatByRate } from "../records/types";
import { openAmount } from "../records/receivables";

export interface CalcLine {
  quantity: number;
  unitPrice: number;
  vatRate: number;
  discount?: LineDiscount | null;
}

export interface Totals {
  net: number;
  vat: number;
  rounding: number;
  gross: number;
  vatByRate: VatByRate[];
}

export const invoiceNotesMax = 2000;
export const offeredVatRates = [810, 380, 260, 0] as const;
export const defaultPaymentDays = 30;

/** The step (in minor units) to which the gross total is rounded: 0.05 for francs. */
export function roundingStep(currency: string): number {
  return currency === "CHF" ? 5 : 1;
}

/** The integer nearest to a / b (b > 0), halves away from zero. */
export function roundHalfAwayFromZero(a: bigint, b: bigint): bigint {
  if (a < 0n) return -roundHalfAwayFromZero(-a, b);
  return (2n * a + b) / (2n * b);
}

/**
 * A number as an exact decimal: digits × 10^-decimals. Read from the number's shortest text,
 * exponent form included, so that 0.145 is 145 thousandths and not the binary value near it.
 */
export function exactDecimal(value: number): { digits: bigint; decimals: number } {
  if (!Number.isFinite(value)) throw new RangeError(`not a finite number: ${value}`);
  const match = /^(-?)(\d+)(?:\.(\d+))?(?:e([+-]\d+))?$/.exec(String(value));
  if (!match) throw new RangeError(`unexpected number text: ${String(value)}`);
  const [, sign, whole, fraction = "", exponentText = "0"] = match;
  let digits = BigInt(whole + fraction);
  let decimals = fraction.length - Number(exponentText);
  if (decimals < 0) {
    digits *= 10n ** BigInt(-decimals);
    decimals = 0;
  }
  return { digits: sign ? -digits : digits, decimals };
}

function isSafe(value: bigint): boolean {
  return Number.isSafeInteger(Number(value));
}

function toSafeNumber(value: bigint, what: string): number {
  if (!isSafe(value)) throw new RangeError(`${what} out of range: ${value}`);
  return Number(value);
}

function lineNetBig(quantity: number, unitPrice: number): bigint {
  const { digits, decimals } = exactDecimal(quantity);
  return roundHalfAwayFromZero(digits * BigInt(unitPrice), 10n ** BigInt(decimals));
}

function discountBig(net: bigint, discount: LineDiscount | null | undefined): bigint {
  if (!discount) return 0n;
  if ("rate" in discount) return roundHalfAwayFromZero(net * BigInt(discount.rate), 10000n);
  return BigInt(discount.amount);
}

/** A line's amount less its discount, exactly; a form keeps it with the line, as its own sum. */
export function discountedNetBig(line: Omit<CalcLine, "vatRate">): bigint {
  const net = lineNetBig(line.quantity, line.unitPrice);
  return net - discountBig(net, line.discount);
}

export function lineNet(quantity: number, unitPrice: number): number {
  return toSafeNumber(lineNetBig(quantity, unitPrice), "line amount");
}

export function lineDiscountAmount(net: number, discount: LineDiscount | null | undefined): number {
  return toSafeNumber(discountBig(BigInt(net), discount), "discount");
}

export function discountedNet(quantity: number, unitPrice: number, discount: LineDiscount | null | undefined): number {
  const net = lineNet(quantity, unitPrice);
  return toSafeNumber(BigInt(net) - BigInt(lineDiscountAmount(net, discount)), "line amount");
}

/** The VAT of one rate's base: the rate is in hundredths of a percent, rounded half away from zero. */
function vatOfBase(base: bigint, rate: number): bigint {
  return roundHalfAwayFromZero(base * BigInt(rate), 10000n);
}

/** The sum rounded to the step (none at a step of 1 or less). */
function grossOf(sum: bigint, step: number): bigint {
  return step <= 1 ? sum : BigInt(step) * roundHalfAwayFromZero(sum, BigInt(step));
}

/** Lines summed per VAT rate, VAT rounded once per rate, the gross rounded last to the step. */
export function computeInvoiceTotals(lines: readonly CalcLine[], step: number): Totals {
  const bases = new Map<number, bigint>();
  for (const line of lines) {
    bases.set(line.vatRate, (bases.get(line.vatRate) ?? 0n) + discountedNetBig(line));
  }
  let net = 0n;
  let vat = 0n;
  const vatByRate: VatByRate[] = [];
  for (const rate of [...bases.keys()].sort((a, b) => a - b)) {
    const base = bases.get(rate)!;
    const amount = vatOfBase(base, rate);
    net += base;
    vat += amount;
    vatByRate.push({ rate, base: toSafeNumber(base, "VAT base"), amount: toSafeNumber(amount, "VAT") });
  }
  const sum = net + vat;
  const gross = grossOf(sum, step);
  return {
    net: toSafeNumber(net, "net total"),
    vat: toSafeNumber(vat, "VAT total"),
    rounding: toSafeNumber(gross - sum, "rounding"),
    gross: toSafeNumber(gross, "gross total"),
    vatByRate,
  };
}

/**
 * Totals taken one line at a time, each line only when the totals with it are still numbers (safe
 * integers) at every one of the steps. A line changes one rate's base and VAT, and the net and VAT
 * by as much, so it costs the same whatever came before it: a long invoice is checked in one pass.
 */
export class RunningTotals {
  private readonly bases = new Map<number, bigint>();
  private readonly amounts = new Map<number, bigint>();
  private net = 0n;
  private vat = 0n;

  constructor(private readonly steps: readonly number[]) {}

  /** Takes a line's amount less its discount at its rate and answers true, or leaves the totals as they were and answers false. */
  add(vatRate: number, added: bigint): boolean {
    const base = (this.bases.get(vatRate) ?? 0n) + added;
    const amount = vatOfBase(base, vatRate);
    const net = this.net + added;
    const vat = this.vat - (this.amounts.get(vatRate) ?? 0n) + amount;
    // The other rates' bases and VAT are as they were, each already found in range.
    if (![base, amount, net, vat].every(isSafe)) return false;
    if (!this.steps.every((step) => isSafe(grossOf(net + vat, step)))) return false;
    this.bases.set(vatRate, base);
    this.amounts.set(vatRate, amount);
    this.net = net;
    this.vat = vat;
    return true;
  }

  totals(step: number): Totals {
    return computeInvoiceTotals(
      [...this.bases].map(([vatRate, base]) => baseLine(vatRate, base)),
      step,
    );
  }
}

/** One rate's base, a safe integer, as the single line of that rate. */
const baseLine = (vatRate: number, base: bigint | number): CalcLine => ({
  quantity: 1,
  unitPrice: Number(base),
  vatRate,
});

/** A line counted in the totals: its VAT rate and its amount less discount, a safe integer. */
export interface LineAmount {
  vatRate: number;
  amount: number;
}

/**
 * The totals of lines as `RunningTotals` takes them one at a time. While the amounts come to at
 * most 2^52 in absolute value at rates of at most 100 %, no line can take a total past what a
 * number holds, so every line is taken: the bases are then summed as plain numbers, exactly, which
 * costs a long invoice little on each keystroke.
 */
export function totalsOfLineAmounts(lines: readonly LineAmount[], step: number): Totals {
  if (lastSum && lastSum.step === step && sameAmounts(lastSum.lines, lines)) return lastSum.totals;
  const totals = Object.freeze(sumOfLineAmounts(lines, step));
  Object.freeze(totals.vatByRate).forEach((entry) => Object.freeze(entry));
  lastSum = { lines, step, totals };
  return totals;
}

/**
 * The totals last worked out, with the amounts they were worked out from (frozen, as they are
 * handed out again): a keystroke that changes no amount, a description typed, sums nothing again.
 */
let lastSum: { lines: readonly LineAmount[]; step: number; totals: Totals } | undefined;
// A company's figures are not kept past its user's sign-out.
keptUntilSignOut({ forget: () => (lastSum = undefined) });

const sameAmounts = (before: readonly LineAmount[], after: readonly LineAmount[]) =>
  before.length === after.length &&
  before.every((line, index) => line.vatRate === after[index].vatRate && line.amount === after[index].amount);

function sumOfLineAmounts(lines: readonly LineAmount[], step: number): Totals {
  let size = 0;
  let largestRate = 0;
  for (const { vatRate, amount } of lines) {
    size += Math.abs(amount);
    largestRate = Math.max(largestRate, Math.abs(vatRate));
  }
  // Bounds every base, VAT, net, sum and gross along the way, with room for rounding each.
  if (size * (1 + largestRate / 10_000) + lines.length + step >= 2 ** 52) {
    const running = new RunningTotals([step]);
    for (const { vatRate, amount } of lines) running.add(vatRate, BigInt(amount));
    return running.totals(step);
  }
  const bases = new Map<number, number>();
  for (const { vatRate, amount } of lines) bases.set(vatRate, (bases.get(vatRate) ?? 0) + amount);
  return computeInvoiceTotals(
    [...bases].map(([vatRate, base]) => baseLine(vatRate, base)),
    step,
  );
}

/** Hundredths of a percent as form text: always a point, no trailing zero (810 → 8.1). */
export function formatRate(hundredths: number): string {
  const sign = hundredths < 0 ? "-" : "";
  const abs = Math.abs(hundredths);
  const whole = Math.floor(abs / 100);
  const fraction = String(abs % 100)
    .padStart(2, "0")
    .replace(/0+$/, "");
  return sign + (fraction ? `${whole}.${fraction}` : String(whole));
}

/** Form text of an amount: "-" for a negative value, then the plain decimal (−5 → -0.05). */
export function formatSignedAmount(amount: number, scale: number): string {
  return toDecimalString(amount, scale);
}

/** Still owed after its due date; a payment sum counts where the caller knows it. */
export function isOverdue(invoice: Invoice, today: string, paid = 0): boolean {
  return (
    invoice.status === "issued" &&
    !invoice.creditFor &&
    !!invoice.dueDate &&
    invoice.dueDate < today &&
    openAmount(invoice, paid) > 0
  );
}

/** What credit notes may still take off an issued invoice; never negative. */
export function creditableAmount(invoice: Invoice): number {
  return Math.max(0, openAmount(invoice, 0));
}
