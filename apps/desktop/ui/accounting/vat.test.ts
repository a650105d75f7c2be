import { describe, expect, it } from "vitest";
import {
  formatVatRate,
  previousVatPeriod,
  vatNetPayable,
  vatPeriodKind,
  vatPeriodNumber,
  vatPeriodsOfYear,
  vatRateOn,
} from "./vat";

describe("vatRateOn", () => {
  it.each([
    ["standard", "2023-12-31", 770],
    ["standard", "2024-01-01", 810],
    ["reduced", "2023-12-31", 250],
    ["reduced", "2024-01-01", 260],
    ["accommodation", "2023-12-31", 370],
    ["accommodation", "2024-01-01", 380],
    ["standard", "2018-01-01", 770],
    ["standard", "2031-07-15", 810],
  ])("%s on %s is %i", (code, date, rate) => {
    expect(vatRateOn(code, date)).toBe(rate);
  });

  it.each([
    ["reduced", "2017-12-31"],
    ["standard", "2010-06-30"],
    ["exempt", "2024-05-01"],
    ["inputMaterial", "2024-05-01"],
    ["standard", ""],
  ])("%s on %j has no rate", (code, date) => {
    expect(vatRateOn(code, date)).toBeUndefined();
  });
});

describe("formatVatRate", () => {
  it.each([
    [810, "en-CH", "8.1\u00a0%"],
    [810, "fr-CH", "8.1\u00a0%"],
    [810, "fr-LI", "8,1\u00a0%"],
    [770, "de-CH", "7.7\u00a0%"],
    [250, "it-CH", "2.5\u00a0%"],
    [0, "en-CH", "0\u00a0%"],
    [1234, "en-CH", "12.34\u00a0%"],
  ])("%i in %s reads %j", (rate, locale, text) => {
    expect(formatVatRate(rate, locale)).toBe(text);
  });
});

describe("VAT periods", () => {
  it("months of a leap year end February on the 29th", () => {
    const months = vatPeriodsOfYear("month", 2024);
    expect(months).toHaveLength(12);
    expect(months[1]).toEqual({ from: "2024-02-01", to: "2024-02-29" });
    expect(vatPeriodsOfYear("month", 2023)[1]).toEqual({ from: "2023-02-01", to: "2023-02-28" });
    expect(vatPeriodsOfYear("month", 2100)[1].to).toBe("2100-02-28");
    expect(vatPeriodsOfYear("month", 2000)[1].to).toBe("2000-02-29");
  });

  it.each([
    [
      "quarter",
      2025,
      [
        ["2025-01-01", "2025-03-31"],
        ["2025-04-01", "2025-06-30"],
        ["2025-07-01", "2025-09-30"],
        ["2025-10-01", "2025-12-31"],
      ],
    ],
    [
      "semester",
      2025,
      [
        ["2025-01-01", "2025-06-30"],
        ["2025-07-01", "2025-12-31"],
      ],
    ],
    ["year", 2024, [["2024-01-01", "2024-12-31"]]],
  ] as const)("the %s periods of %i", (kind, year, expected) => {
    expect(vatPeriodsOfYear(kind, year).map((period) => [period.from, period.to])).toEqual(expected);
  });

  it.each([
    ["quarter", "2024-04-01", "2024-01-01", "2024-03-31"],
    ["quarter", "2024-03-31", "2023-10-01", "2023-12-31"],
    ["quarter", "2024-01-01", "2023-10-01", "2023-12-31"],
    ["month", "2024-03-01", "2024-02-01", "2024-02-29"],
    ["month", "2024-01-15", "2023-12-01", "2023-12-31"],
    ["semester", "2024-07-01", "2024-01-01", "2024-06-30"],
    ["year", "2024-12-31", "2023-01-01", "2023-12-31"],
    ["year", "2025-01-01", "2024-01-01", "2024-12-31"],
  ] as const)("the %s before %s runs from %s to %s", (kind, day, from, to) => {
    expect(previousVatPeriod(kind, day)).toEqual({ from, to });
  });

  it.each([
    ["2024-01-01", "2024-03-31", "quarter", 1],
    ["2024-10-01", "2024-12-31", "quarter", 4],
    ["2024-07-01", "2024-12-31", "semester", 2],
    ["2024-02-01", "2024-02-29", "month", 2],
    ["2024-01-01", "2024-12-31", "year", 1],
    // no kind has two months: counted as a quarter
    ["2024-01-01", "2024-02-29", "quarter", 1],
  ] as const)("%s to %s is %s number %i", (from, to, kind, number) => {
    expect(vatPeriodKind({ from, to })).toBe(kind);
    expect(vatPeriodNumber({ from, to })).toBe(number);
  });
});

describe("vatNetPayable", () => {
  it.each([
    [{ "500": 81000, "510": 12000 }, 69000],
    [{ "500": 1000, "510": 5000 }, -4000],
    [{ "510": 300 }, -300],
    [{}, 0],
  ])("of %j is %i", (figures, net) => {
    expect(vatNetPayable(figures)).toBe(net);
  });
});
