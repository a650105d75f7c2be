// The order in which currency choices are offered: the books' own currency and the usual ones
// first, every other code after them.

const USUAL = ["CHF", "EUR", "USD", "GBP", "JPY"];

export interface CurrencyOrder {
  top: string[];
  rest: string[];
}

export function currencyOrder(codes: readonly string[], accountingCurrency: string): CurrencyOrder {
  const known = new Set(codes);
  const top = [accountingCurrency, ...USUAL.filter((code) => code !== accountingCurrency && known.has(code))];
  const shown = new Set(top);
  const rest = [...known].filter((code) => !shown.has(code)).sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
  return { top, rest };
}
