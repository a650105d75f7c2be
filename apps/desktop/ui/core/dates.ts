// Calendar days as the records write them, "YYYY-MM-DD".
import type { DateString } from "../records/types";

/** The local calendar day, "YYYY-MM-DD". */
export function today(): DateString {
  const now = new Date();
  const pad = (value: number) => String(value).padStart(2, "0");
  return `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
}

/** The date n days later on the UTC calendar, so no time zone or clock change moves it. */
export function addDays(date: string, days: number): string {
  const time = Date.parse(`${date}T00:00:00Z`) + days * 86_400_000;
  return new Date(time).toISOString().slice(0, 10);
}

export const nextDay = (date: string): string => addDays(date, 1);
