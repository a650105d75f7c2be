// Swiss VAT: the rates by date, the calendar periods of a return and the net figure of a return.
import type { DateString, VatFigureValues } from "../records/types";
import { formatNumber, toDecimalString, withPercentSign, type DecimalText } from "../core/format";
import type { VatCode } from "../records/vocabulary";

export interface VatRateRow {
  code: VatCode;
  /** Hundredths of a percent. */
  rate: number;
  from: DateString;
  /** Absent: valid from its first day on. */
  to?: DateString;
}

export const swissVatRates: readonly VatRateRow[] = [
  { code: "standard", rate: 770, from: "2018-01-01", to: "2023-12-31" },
  { code: "standard", rate: 810, from: "2024-01-01" },
  { code: "reduced", rate: 250, from: "2018-01-01", to: "2023-12-31" },
  { code: "reduced", rate: 260, from: "2024-01-01" },
  { code: "accommodation", rate: 370, from: "2018-01-01", to: "2023-12-31" },
  { code: "accommodation", rate: 380, from: "2024-01-01" },
];

/** The rate of a code on a day, or undefined for an unrated code or a day without a known rate. */
export function vatRateOn(code: string, date: DateString): number | undefined {
  // "YYYY-MM-DD" texts compare as their days do; an empty date is before every first day.
  return swissVatRates.find((row) => row.code === code && row.from <= date && (row.to === undefined || row.to >= date))
    ?.rate;
}

/** A rate for reading, in the locale's number format with at most two decimals (810 → "8.1 %"). */
export function formatVatRate(rate: number, locale: string): string {
  const number = formatNumber(toDecimalString(rate, 2) as DecimalText, locale, { maximumFractionDigits: 2 });
  return withPercentSign(number);
}

export type VatPeriodKind = "month" | "quarter" | "semester" | "year";

export const vatPeriodMonths: Readonly<Record<VatPeriodKind, number>> = { month: 1, quarter: 3, semester: 6, year: 12 };

/** The order in which the kinds are offered and tried. */
export const vatPeriodKinds: readonly VatPeriodKind[] = ["quarter", "semester", "month", "year"];

/** Whole calendar months within one calendar year. */
export interface VatPeriod {
  from: DateString;
  to: DateString;
}

const pad = (value: number, width: number) => String(value).padStart(width, "0");

function lastDayOfMonth(year: number, month: number): number {
  return new Date(Date.UTC(year, month, 0)).getUTCDate();
}

function yearAndMonth(date: DateString): { year: number; month: number } {
  return { year: Number(date.slice(0, 4)), month: Number(date.slice(5, 7)) };
}

/** The periods of a kind in a calendar year, in order. */
export function vatPeriodsOfYear(kind: VatPeriodKind, year: number): VatPeriod[] {
  const months = vatPeriodMonths[kind];
  return Array.from({ length: 12 / months }, (_, index) => {
    const first = index * months + 1;
    const last = first + months - 1;
    return {
      from: `${pad(year, 4)}-${pad(first, 2)}-01`,
      to: `${pad(year, 4)}-${pad(last, 2)}-${pad(lastDayOfMonth(year, last), 2)}`,
    };
  });
}

/** The latest period of the kind that ended strictly before the day. */
export function previousVatPeriod(kind: VatPeriodKind, day: DateString): VatPeriod {
  const { year } = yearAndMonth(day);
  const candidates = [...vatPeriodsOfYear(kind, year - 1), ...vatPeriodsOfYear(kind, year)];
  return candidates.filter((period) => period.to < day).at(-1)!;
}

/** The kind whose length matches the period's months; a quarter when none does. */
export function vatPeriodKind(period: VatPeriod): VatPeriodKind {
  const from = yearAndMonth(period.from);
  const to = yearAndMonth(period.to);
  const months = (to.year - from.year) * 12 + to.month - from.month + 1;
  return vatPeriodKinds.find((kind) => vatPeriodMonths[kind] === months) ?? "quarter";
}

/** The period's 1-based number within its year. */
export function vatPeriodNumber(period: VatPeriod): number {
  return Math.floor((yearAndMonth(period.from).month - 1) / vatPeriodMonths[vatPeriodKind(period)]) + 1;
}

/** Figure 500 less figure 510: above zero payable, below zero a credit for the company. */
export function vatNetPayable(figures: VatFigureValues): number {
  return (figures["500"] ?? 0) - (figures["510"] ?? 0);
}
