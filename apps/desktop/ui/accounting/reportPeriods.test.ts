import { describe, expect, it } from "vitest";
import { periodTitle, previousComparisonDate, previousComparisonPeriod, yearStartOf } from "./reportPeriods";

const calendarYears = (...years: number[]) => years.map((year) => ({ start: `${year}-01-01`, end: `${year}-12-31` }));

describe("previousComparisonDate", () => {
  it.each([
    ["the close of the last year before", "2025-06-30", calendarYears(2023, 2024), "2024-12-31"],
    ["at a year end, the end of the year before", "2024-12-31", calendarYears(2023, 2024), "2023-12-31"],
    ["before any year ends, a year earlier", "2023-06-30", calendarYears(2023, 2024), "2022-06-30"],
    ["without fiscal years, a year earlier", "2025-06-30", [], "2024-06-30"],
    ["29 February, the last day of February before", "2024-02-29", [], "2023-02-28"],
  ])("%s", (_case, date, years, expected) => {
    expect(previousComparisonDate(date, years)).toBe(expected);
  });
});

describe("previousComparisonPeriod", () => {
  // listed out of order: the years are ordered by their start
  const years = [...calendarYears(2025), { start: "2023-07-01", end: "2024-12-31" }];
  it.each([
    ["a fiscal year: the one before", "2025-01-01", "2025-12-31", { from: "2023-07-01", to: "2024-12-31" }],
    [
      "the first fiscal year: the same dates a year earlier",
      "2023-07-01",
      "2024-12-31",
      { from: "2022-07-01", to: "2023-12-31" },
    ],
    ["a month: the same month a year earlier", "2025-03-01", "2025-03-31", { from: "2024-03-01", to: "2024-03-31" }],
    ["a period ending 29 February", "2024-02-01", "2024-02-29", { from: "2023-02-01", to: "2023-02-28" }],
  ])("%s", (_case, from, to, expected) => {
    expect(previousComparisonPeriod(from, to, years)).toEqual(expected);
  });
});

describe("yearStartOf and periodTitle", () => {
  const years = [{ start: "2023-07-01", end: "2024-12-31" }, ...calendarYears(2025)];

  it("starts at the fiscal year holding the day, else on 1 January", () => {
    expect([
      yearStartOf("2024-03-31", years),
      yearStartOf("2025-12-31", years),
      yearStartOf("2026-02-01", years),
    ]).toEqual(["2023-07-01", "2025-01-01", "2026-01-01"]);
  });

  it.each([
    [{ from: "2025-01-01", to: "2025-12-31" }, "2025"],
    [{ from: "2023-07-01", to: "2024-12-31" }, "01.07.2023 – 31.12.2024"],
    [{ from: "2025-03-01", to: "2025-03-31" }, "01.03.2025 – 31.03.2025"],
  ])("names %j %s", (period, title) => {
    expect(periodTitle(period, years, "de-CH")).toBe(title);
  });
});
