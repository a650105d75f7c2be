// Which fiscal year the next closing or reopening concerns.
import type { FiscalYear } from "../records/types";

const byStart = (years: readonly FiscalYear[]) => [...years].sort((a, b) => a.start.localeCompare(b.start));

/** Years close in order: the earliest open one is the next to close. */
export function closableYear(years: readonly FiscalYear[]): FiscalYear | undefined {
  return byStart(years).find((year) => year.status === "open");
}

/** Years reopen in reverse order: only the latest closed one. */
export function reopenableYear(years: readonly FiscalYear[]): FiscalYear | undefined {
  return byStart(years).findLast((year) => year.status === "closed");
}
