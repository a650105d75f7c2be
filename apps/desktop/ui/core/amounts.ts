// Amounts and exchange rates as users type them. Amounts become integers of minor units from
// their digits alone, so no typed value ever passes through a binary fraction.
import { toDecimalString } from "./format";

// Swiss grouping signs: straight and typographic apostrophes, and the blanks that group digits
// (space, and the no-break and narrow no-break spaces of the platform's formats). A tab or line
// break inside a figure is two cells or lines pasted, not grouping: it stays, and the figure is refused.
const GROUPING = /['\u2019 \u00a0\u202f]/gu;

/** The typed text without grouping signs and blanks, as every typed number is read. */
export function withoutGrouping(text: string): string {
  return text.trim().replace(GROUPING, "");
}

const AMOUNT = /^([0-9]+)(?:[.,]([0-9]*))?$/;
const RATE = /^([0-9]{1,12})(?:\.([0-9]{1,12}))?$/;
const MAX_SAFE = BigInt(Number.MAX_SAFE_INTEGER);

/**
 * A typed non-negative amount in minor units at `scale` decimals ("1'250.50" → 125050), or
 * undefined when it is no amount, has more decimals than the scale or exceeds a safe integer.
 */
export function parseScaledAmount(text: string, scale: number): number | undefined {
  const match = AMOUNT.exec(withoutGrouping(text));
  if (!match) return undefined;
  const [, whole, fraction = ""] = match;
  if (fraction.length > scale) return undefined;
  const value = BigInt(whole + fraction.padEnd(scale, "0"));
  return value > MAX_SAFE ? undefined : Number(value);
}

/** A typed exchange rate above zero as a plain decimal text ("0,93" → "0.93"), or undefined. */
export function parseRate(text: string): string | undefined {
  const cleaned = withoutGrouping(text).replace(",", ".");
  return RATE.test(cleaned) && /[1-9]/.test(cleaned) ? cleaned : undefined;
}

/** The absolute value of minor units as plain decimal text without grouping (−123456, 2 → "1234.56"). */
export function toPlainDecimal(value: number, scale: number): string {
  return toDecimalString(Math.abs(value), scale);
}

/** The first word of a text: the account number of a field filled with number and name. */
export function firstWord(text: string): string {
  return text.trim().split(/\s+/u)[0] ?? "";
}
