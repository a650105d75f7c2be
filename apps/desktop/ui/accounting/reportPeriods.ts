// The days and periods the financial reports show and compare with: the year before, taken from
// the fiscal years where they say it.
import { formatDate } from "../core/format";
import type { FiscalYear } from "../records/types";
import { fiscalYearLabel, sameDayYearBefore } from "./fiscalYearDates";

export interface ReportPeriod {
  from: string;
  to: string;
}

type YearDates = Pick<FiscalYear, "start" | "end">;

/** The close of the last fiscal year before the day, else the same day a year earlier. */
export function previousComparisonDate(date: string, years: readonly YearDates[]): string {
  const ends = years.map((year) => year.end).filter((end) => end < date);
  return ends.length > 0 ? ends.reduce((latest, end) => (end > latest ? end : latest)) : sameDayYearBefore(date);
}

/** The fiscal year before when the period is exactly a fiscal year (not the first), else the same dates a year earlier. */
export function previousComparisonPeriod(from: string, to: string, years: readonly YearDates[]): ReportPeriod {
  const ordered = [...years].sort((a, b) => a.start.localeCompare(b.start));
  const index = ordered.findIndex((year) => year.start === from && year.end === to);
  if (index > 0) return { from: ordered[index - 1].start, to: ordered[index - 1].end };
  return { from: sameDayYearBefore(from), to: sameDayYearBefore(to) };
}

/** The start of the fiscal year that holds the day, else 1 January of the day's year. */
export function yearStartOf(date: string, years: readonly YearDates[]): string {
  return years.find((year) => year.start <= date && date <= year.end)?.start ?? `${date.slice(0, 4)}-01-01`;
}

export const fiscalYearOf = (period: ReportPeriod, years: readonly YearDates[]): YearDates | undefined =>
  years.find((year) => year.start === period.from && year.end === period.to);

/** A fiscal year by its name, any other period by its two days. */
export function periodTitle(period: ReportPeriod, years: readonly YearDates[], locale: string): string {
  const year = fiscalYearOf(period, years);
  return year ? fiscalYearLabel(year, locale) : `${formatDate(period.from, locale)} – ${formatDate(period.to, locale)}`;
}
