// Amounts of the bank screens: the currency's code and the amount in the decimals the service
// lists for it (2 for a currency it does not list), joined by a no-break space as `formatMoney`
// joins them, so that an amount stays on one line in a sentence too.
import { formatScaled } from "../../core/format";
import type { Currency } from "../../records/types";
import type { CurrencyScale } from "./camt053";

export type BankMoney = (amount: number, currency: string) => string;

const BANK_DEFAULT_SCALE = 2;

/** The decimals of the service's currencies only: a statement in any other currency is refused. */
export function currencyScale(currencies: readonly Currency[]): CurrencyScale {
  const scales = new Map(currencies.map((currency) => [currency.code, currency.scale]));
  return (code) => scales.get(code);
}

export function bankMoney(currencies: readonly Currency[], locale: string): BankMoney {
  const scaleOf = currencyScale(currencies);
  return (amount, currency) =>
    `${currency}\u00a0${formatScaled(amount, scaleOf(currency) ?? BANK_DEFAULT_SCALE, locale)}`;
}
