// The order of the units and prices lists and what the price entry offers and sends.
import { collator } from "../core/format";
import type { Currency, Price, Unit } from "../records/types";
import { parseRate } from "../core/amounts";

export function unitsByCode(units: readonly Unit[], locale: string): Unit[] {
  const byCode = collator(locale);
  return [...units].sort((a, b) => byCode.compare(a.code, b.code));
}

/** By unit, and within a unit the newest day first. */
export function pricesByUnitNewestFirst(prices: readonly Price[], locale: string): Price[] {
  const byUnit = collator(locale);
  return [...prices].sort((a, b) => byUnit.compare(a.unit, b.unit) || (a.date < b.date ? 1 : a.date > b.date ? -1 : 0));
}

/** The codes a price can be entered for: the units, then the currencies; prices are in the accounting currency, which is never offered. */
export function priceableCodes(
  units: readonly Unit[],
  currencies: readonly Currency[],
  accountingCurrency: string,
  locale: string,
): string[] {
  const codes = [
    ...unitsByCode(units, locale).map((unit) => unit.code),
    ...currencies.map((currency) => currency.code),
  ];
  return codes.filter((code) => code !== accountingCurrency);
}

/**
 * The typed price as every other figure is read (grouping signs and blanks left out, a comma as the
 * decimal point); what cannot be read so goes with its first comma as the point, for the service
 * to judge.
 */
export function priceToSend(typed: string): string {
  return parseRate(typed) ?? typed.replace(",", ".");
}
