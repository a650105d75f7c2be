// The VAT return screen's rules: how a period is named and chosen, when it can be submitted, which
// return can be reopened and how the history is ordered.
import { dateTimeFormat } from "../core/format";
import type { Translate } from "../i18n";
import type { DateString, VatFigureLine, VatFigures, VatReturn } from "../records/types";
import {
  previousVatPeriod,
  vatPeriodKind,
  vatPeriodNumber,
  vatPeriodsOfYear,
  type VatPeriod,
  type VatPeriodKind,
} from "./vat";

const yearOf = (date: DateString) => Number(date.slice(0, 4));

/** "March 2025", "Q1 2025", "H2 2025" or "2025", in the locale. */
export function vatPeriodLabel(period: VatPeriod, translate: Translate, locale: string): string {
  const year = yearOf(period.from);
  const kind = vatPeriodKind(period);
  const n = vatPeriodNumber(period);
  if (kind === "year") return String(year);
  if (kind === "quarter") return translate("accounting.vat.periodLabel.quarter", { n, year });
  if (kind === "semester") return translate("accounting.vat.periodLabel.semester", { n, year });
  const month = Number(period.from.slice(5, 7));
  return dateTimeFormat(locale, { month: "long", year: "numeric", timeZone: "UTC" }).format(
    Date.UTC(year, month - 1, 1),
  );
}

/** A newly chosen kind: the last such period that ended when it lies in the year shown, else the year's first. */
export function periodOfKind(kind: VatPeriodKind, year: number, day: DateString): VatPeriod {
  const previous = previousVatPeriod(kind, day);
  return yearOf(previous.from) === year ? previous : vatPeriodsOfYear(kind, year)[0];
}

/** The same kind and number in another year (the third quarter stays the third quarter). */
export function periodInYear(period: VatPeriod, year: number): VatPeriod {
  return vatPeriodsOfYear(vatPeriodKind(period), year)[vatPeriodNumber(period) - 1];
}

/** This year and the five before it, newest first, and the shown period's year at the end when it is older. */
export function vatYearChoices(period: VatPeriod, day: DateString): number[] {
  const current = yearOf(day);
  const years = Array.from({ length: 6 }, (_, index) => current - index);
  const shown = yearOf(period.from);
  return years.includes(shown) ? years : [...years, shown];
}

/** A period can be submitted from the day after its last day. */
export const isPeriodOver = (period: VatPeriod, day: DateString): boolean => period.to < day;

/** The submitted return with the latest period: the only one that may be reopened. */
export function latestSubmitted(returns: readonly VatReturn[]): VatReturn | undefined {
  return returns
    .filter((r) => r.status === "submitted")
    .reduce<VatReturn | undefined>(
      (latest, r) => (latest === undefined || r.from > latest.from ? r : latest),
      undefined,
    );
}

/** Newest period first, then the later return of the same period first. */
export function returnsNewestFirst(returns: readonly VatReturn[]): VatReturn[] {
  return [...returns].sort((a, b) => b.from.localeCompare(a.from) || (b.number ?? 0) - (a.number ?? 0));
}

/** The turnover lines that carry a rate: those of section II. */
export const taxedLines = (figures: VatFigures): VatFigureLine[] => figures.lines.filter((line) => line.rate != null);
