// What the balance sheet and the income statement share: the company, its currency and locale, the
// decimals, the fiscal years, the comparison switch, and the report's PDF with the logo.
import { useState } from "react";
import { formatDate, formatScaled } from "../core/format";
import { useLogo } from "../core/logo";
import { documentLogo } from "../core/logoFile";
import { useFormatLocale, useMe } from "../core/session";
import { useApiGet, type ApiGet } from "../core/useApiGet";
import { useText, type Translate } from "../i18n";
import { accountingCurrency } from "../records/helpers";
import { fiscalYearsPaths } from "../records/paths";
import type { FiscalYear, Logo } from "../records/types";
import { renderReportPdf, type ReportDocument } from "./reportPdf";
import { useScaleOf, type ScaleOf } from "./scale";
import { today } from "../core/dates";

export interface ReportContext {
  accountingCurrency: string;
  locale: string;
  company: string;
  years: ApiGet<FiscalYear[]>;
  compare: boolean;
  setCompare: (compare: boolean) => void;
  t: Translate;
  logo: Logo | null | undefined;
}

export function useReportContext(): ReportContext {
  const me = useMe();
  const t = useText();
  const locale = useFormatLocale();
  const years = useApiGet<FiscalYear[]>(fiscalYearsPaths.list());
  const [compare, setCompare] = useState(true);
  const logo = useLogo();
  return {
    accountingCurrency: me ? accountingCurrency(me.tenant) : "CHF",
    locale,
    company: me?.tenant.name ?? "",
    years,
    compare,
    setCompare,
    t,
    logo,
  };
}

export interface ReportAnswers<T> {
  /** The current column, then the comparison's while compare is on; absent until all are in. */
  answers: T[] | undefined;
  /** The first failure, the current column's first. */
  error: unknown;
  /** The decimals of the valuation currency (0 until known: the answers wait for them). */
  scale: number;
  /** Absent until the unit lists are in too; only quantities without a price need them. */
  scaleOf: ScaleOf | undefined;
}

/**
 * Nothing is merged from a partial answer: the columns are used once every one has come.
 * The reads go out in this order: the fiscal years (asked by the context), the current column,
 * the decimals, then the comparison, which waits for the years, before the archived units, so
 * that it takes the first slot that the years free.
 */
export function useReportAnswers<T>(
  context: ReportContext,
  currentPath: string,
  comparisonPath: string | undefined,
  valuedIn: string,
): ReportAnswers<T> {
  const current = useApiGet<T>(currentPath);
  const comparison = useApiGet<T>(context.compare && comparisonPath ? comparisonPath : null);
  const comparisonAsked = !context.compare || comparisonPath !== undefined || context.years.error !== undefined;
  const { scaleOf, knownScaleOf, error: scaleError } = useScaleOf(comparisonAsked);
  const scale = knownScaleOf(valuedIn);
  const error = [current, comparison, context.years].find((load) => load.error !== undefined)?.error ?? scaleError;
  const ready =
    current.data !== undefined &&
    (!context.compare || comparison.data !== undefined) &&
    scale !== undefined &&
    context.years.data;
  return {
    answers: ready ? [current.data!, ...(context.compare ? [comparison.data!] : [])] : undefined,
    error,
    scale: scale ?? 0,
    scaleOf,
  };
}

export type ReportContent = Pick<ReportDocument, "title" | "subtitle" | "columns" | "tables" | "notes">;

/** The report's PDF with the company, its logo and the footers; amounts in the valuation currency's decimals. */
export async function buildReportPdf(
  context: ReportContext,
  scale: number,
  content: ReportContent,
): Promise<Uint8Array> {
  const { t, locale } = context;
  return renderReportPdf({
    ...content,
    company: context.company,
    logo: await documentLogo(context.logo),
    format: (value) => formatScaled(value, scale, locale),
    page: (page, count) => t("accounting.report.page", { page, count }),
    printed: t("accounting.report.printed", { date: formatDate(today(), locale) }),
  });
}
