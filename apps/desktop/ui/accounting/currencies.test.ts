import { describe, expect, it } from "vitest";
import { currencyOrder } from "./currencies";

describe("currencyOrder", () => {
  it.each([
    [["USD", "SEK", "CHF", "EUR", "AUD", "JPY"], "CHF", ["CHF", "EUR", "USD", "JPY"], ["AUD", "SEK"]],
    [["CHF", "EUR", "GBP"], "EUR", ["EUR", "CHF", "GBP"], []],
    // the books' currency leads even when the list lacks it (not loaded yet)
    [[], "CHF", ["CHF"], []],
    [["NOK", "DKK"], "SEK", ["SEK"], ["DKK", "NOK"]],
    // plain code-point order, not the locale's
    [["xau", "XAG", "BTC"], "CHF", ["CHF"], ["BTC", "XAG", "xau"]],
  ])("orders %j for %s", (codes, accounting, top, rest) => {
    expect(currencyOrder(codes, accounting)).toEqual({ top, rest });
  });
});
