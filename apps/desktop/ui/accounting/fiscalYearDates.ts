// The dates of fiscal years: how a year is named and its usual end.
import { formatDate } from "../core/format";
import type { FiscalYear } from "../records/types";

/** "2025" for a calendar year, else the first and the last day. */
export function fiscalYearLabel(year: Pick<FiscalYear, "start" | "end">, locale: string): string {
  const calendarYear = year.start.slice(0, 4);
  if (year.start === `${calendarYear}-01-01` && year.end === `${calendarYear}-12-31`) return calendarYear;
  return `${formatDate(year.start, locale)} – ${formatDate(year.end, locale)}`;
}

const utcDay = (date: string) => new Date(`${date}T00:00:00Z`);
const isoDay = (day: Date) => day.toISOString().slice(0, 10);

/** The same month and day some years later (or earlier), the day cut to the length of that month. */
function sameDayYearsAway(date: string, years: number): string {
  const day = utcDay(date);
  const year = day.getUTCFullYear() + years;
  const month = day.getUTCMonth();
  const lastOfMonth = new Date(Date.UTC(year, month + 1, 0)).getUTCDate();
  return isoDay(new Date(Date.UTC(year, month, Math.min(day.getUTCDate(), lastOfMonth))));
}

export const sameDayNextYear = (date: string): string => sameDayYearsAway(date, 1);

/** 29 February gives 28 February of the year before. */
export const sameDayYearBefore = (date: string): string => sameDayYearsAway(date, -1);
