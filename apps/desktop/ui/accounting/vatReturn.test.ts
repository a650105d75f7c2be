import { describe, expect, it } from "vitest";
import type { VatReturn } from "../records/types";
import {
  isPeriodOver,
  latestSubmitted,
  periodInYear,
  periodOfKind,
  returnsNewestFirst,
  vatPeriodLabel,
  vatYearChoices,
} from "./vatReturn";

const period = (from: string, to: string) => ({ from, to });

describe("vatPeriodLabel", () => {
  const translate = (key: string, params?: Readonly<Record<string, string | number>>) =>
    `${key.split(".").at(-1)} ${params?.n} ${params?.year}`;
  it.each([
    [period("2025-03-01", "2025-03-31"), "en-CH", "March 2025"],
    [period("2025-03-01", "2025-03-31"), "de-CH", "März 2025"],
    [period("2025-01-01", "2025-01-31"), "fr-CH", "janvier 2025"],
    [period("2025-04-01", "2025-06-30"), "en-CH", "quarter 2 2025"],
    [period("2025-07-01", "2025-12-31"), "en-CH", "semester 2 2025"],
    [period("2025-01-01", "2025-12-31"), "en-CH", "2025"],
  ])("%j in %s reads %s", (shown, locale, label) => {
    expect(vatPeriodLabel(shown, translate, locale)).toBe(label);
  });
});

describe("the period picker's choices", () => {
  it.each([
    ["months in another year: its January", "month", 2023, "2025-08-20", period("2023-01-01", "2023-01-31")],
    [
      "months in the current year: the last month that ended",
      "month",
      2025,
      "2025-08-20",
      period("2025-07-01", "2025-07-31"),
    ],
    [
      "months in January: January itself, the last one ended lies in the year before",
      "month",
      2025,
      "2025-01-10",
      period("2025-01-01", "2025-01-31"),
    ],
    ["semesters in the current year", "semester", 2025, "2025-08-20", period("2025-01-01", "2025-06-30")],
    ["the year: the current one before it has ended", "year", 2025, "2025-08-20", period("2025-01-01", "2025-12-31")],
  ] as const)("choosing %s", (_case, kind, year, day, expected) => {
    expect(periodOfKind(kind, year, day)).toEqual(expected);
  });

  it.each([
    [period("2025-07-01", "2025-09-30"), 2022, period("2022-07-01", "2022-09-30")],
    [period("2025-02-01", "2025-02-28"), 2024, period("2024-02-01", "2024-02-29")],
    [period("2025-07-01", "2025-12-31"), 2021, period("2021-07-01", "2021-12-31")],
  ])("a new year keeps %j as the same period of %i", (shown, year, expected) => {
    expect(periodInYear(shown, year)).toEqual(expected);
  });

  it("offers this year and the five before, and an older shown year at the end", () => {
    expect(vatYearChoices(period("2025-01-01", "2025-03-31"), "2026-05-02")).toEqual([
      2026, 2025, 2024, 2023, 2022, 2021,
    ]);
    expect(vatYearChoices(period("2018-01-01", "2018-03-31"), "2026-05-02")).toEqual([
      2026, 2025, 2024, 2023, 2022, 2021, 2018,
    ]);
  });

  it("lets a period be submitted only from the day after its last day", () => {
    const quarter = period("2025-01-01", "2025-03-31");
    expect(isPeriodOver(quarter, "2025-03-31")).toBe(false);
    expect(isPeriodOver(quarter, "2025-04-01")).toBe(true);
  });
});

describe("the returns", () => {
  const vatReturn = (from: string, number: number, status: VatReturn["status"]): VatReturn => ({
    from,
    to: from,
    number,
    status,
    figures: {},
    payable: 0,
  });
  const returns = [
    vatReturn("2025-01-01", 1, "reopened"),
    vatReturn("2025-04-01", 2, "submitted"),
    vatReturn("2025-01-01", 3, "submitted"),
    vatReturn("2025-07-01", 4, "reopened"),
  ];

  it("reopens only the submitted return with the latest period", () => {
    expect(latestSubmitted(returns)?.number).toBe(2);
    expect(latestSubmitted([vatReturn("2025-07-01", 4, "reopened")])).toBeUndefined();
  });

  it("lists the newest period first, a period's later return before its earlier one", () => {
    expect(returnsNewestFirst(returns).map((r) => r.number)).toEqual([4, 2, 3, 1]);
  });
});
