import { describe, expect, it } from "vitest";
import type { Currency, Price, Unit } from "../records/types";
import { priceableCodes, pricesByUnitNewestFirst, priceToSend, unitsByCode } from "./unitsAndPrices";

const unit = (code: string): Unit => ({ id: `u-${code}`, code, name: code, scale: 0 });
const currencies: Currency[] = [
  { code: "CHF", scale: 2 },
  { code: "EUR", scale: 2 },
  { code: "JPY", scale: 0 },
];

describe("the units and prices lists", () => {
  it("orders units by code", () => {
    expect(unitsByCode([unit("NESN"), unit("GOLD"), unit("ABBN")], "de-CH").map((u) => u.code)).toEqual([
      "ABBN",
      "GOLD",
      "NESN",
    ]);
  });

  it("orders prices by unit, and within a unit the newest day first", () => {
    const price = (unitCode: string, date: string): Price => ({ unit: unitCode, date, price: "1" });
    const sorted = pricesByUnitNewestFirst(
      [
        price("GOLD", "2024-01-05"),
        price("EUR", "2024-01-01"),
        price("GOLD", "2024-03-01"),
        price("EUR", "2024-02-01"),
      ],
      "de-CH",
    );
    expect(sorted.map((p) => `${p.unit} ${p.date}`)).toEqual([
      "EUR 2024-02-01",
      "EUR 2024-01-01",
      "GOLD 2024-03-01",
      "GOLD 2024-01-05",
    ]);
  });
});

describe("the price entry", () => {
  it("offers the units, then the currencies, never the accounting currency", () => {
    expect(priceableCodes([unit("NESN"), unit("GOLD")], currencies, "CHF", "de-CH")).toEqual([
      "GOLD",
      "NESN",
      "EUR",
      "JPY",
    ]);
    expect(priceableCodes([], currencies, "EUR", "de-CH")).toEqual(["CHF", "JPY"]);
  });

  it("offers nothing without units and foreign currencies", () => {
    expect(priceableCodes([], [{ code: "CHF", scale: 2 }], "CHF", "de-CH")).toEqual([]);
  });

  it.each([
    ["0,93", "0.93"],
    ["1,234,5", "1.234,5"],
    ["0.93", "0.93"],
    // grouped as every other figure may be
    ["1'234.50", "1234.50"],
    ["1’234,5", "1234.5"],
    [" 1 234.50 ", "1234.50"],
    ["1\u202f234.5", "1234.5"],
  ])("sends %s as %s", (typed, sent) => {
    expect(priceToSend(typed)).toBe(sent);
  });
});
