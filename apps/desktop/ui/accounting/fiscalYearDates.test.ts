import { describe, expect, it } from "vitest";
import { nextDay } from "../core/dates";
import { fiscalYearLabel, sameDayNextYear } from "./fiscalYearDates";

describe("fiscalYearLabel", () => {
  it.each([
    [{ start: "2025-01-01", end: "2025-12-31" }, "2025"],
    [{ start: "2024-07-01", end: "2025-06-30" }, "01.07.2024 – 30.06.2025"],
    [{ start: "2024-01-01", end: "2025-12-31" }, "01.01.2024 – 31.12.2025"],
  ])("names %j %j", (year, label) => {
    expect(fiscalYearLabel(year, "de-CH")).toBe(label);
  });
});

describe("nextDay and sameDayNextYear", () => {
  it.each([
    ["2024-02-28", "2024-02-29", "2025-02-28"],
    ["2024-02-29", "2024-03-01", "2025-02-28"],
    ["2023-02-28", "2023-03-01", "2024-02-28"],
    ["2024-12-31", "2025-01-01", "2025-12-31"],
    ["2025-06-30", "2025-07-01", "2026-06-30"],
  ])("after %s: %s, a year later %s", (date, next, yearLater) => {
    expect([nextDay(date), sameDayNextYear(date)]).toEqual([next, yearLater]);
  });
});
