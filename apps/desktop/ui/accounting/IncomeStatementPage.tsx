// The income statement over a period (a fiscal year or any dates), beside the year before, in a
// chosen currency and valuation; each account leads to its ledger over the period.
import { useState } from "react";
import { useSearchParams } from "react-router";
import { withParam } from "../core/addressQuery";
import { errorText } from "../core/errorText";
import { formatDate } from "../core/format";
import { useText } from "../i18n";
import { Field, inputClass } from "../kit";
import { incomeStatementPath } from "../records/paths";
import type { FiscalYear, IncomeStatement } from "../records/types";
import { AccountingPage } from "./AccountingPage";
import { CurrencySelect, DateField, ValuationSelect, type Valuation } from "./controls";
import { fiscalYearLabel } from "./fiscalYearDates";
import { ledgerLink } from "../screenPaths/accounting";
import { fiscalYearOf, periodTitle, previousComparisonPeriod, type ReportPeriod } from "./reportPeriods";
import { ReportTable, UnvaluedNotice } from "./ReportTable";
import { incomeStatementIsEmpty, incomeStatementTables, unvaluedNotes } from "./reportTables";
import { ReportToolbar } from "./ReportToolbar";
import { today } from "../core/dates";
import { buildReportPdf, useReportAnswers, useReportContext } from "./useReportContext";

/** The period in the address, else this year up to today; a change writes both days. */
function usePeriodQuery() {
  const [query, setQuery] = useSearchParams();
  const to = query.get("to") || today();
  const from = query.get("from") || `${today().slice(0, 4)}-01-01`;
  const setPeriod = (period: ReportPeriod) =>
    setQuery((current) => withParam(withParam(current, "from", period.from), "to", period.to), { replace: true });
  return { period: { from, to }, setPeriod };
}

export function IncomeStatementPage() {
  const context = useReportContext();
  const { t, locale, years } = context;
  const { period, setPeriod } = usePeriodQuery();
  const { from, to } = period;
  const [valuedIn, setValuedIn] = useState(context.accountingCurrency);
  const [valuation, setValuation] = useState<Valuation>("booked");
  const comparisonPeriod = years.data && previousComparisonPeriod(from, to, years.data);
  const {
    answers: shown,
    error,
    scale,
    scaleOf,
  } = useReportAnswers<IncomeStatement>(
    context,
    incomeStatementPath({ from, to, valuedIn, valuation }),
    comparisonPeriod && incomeStatementPath({ ...comparisonPeriod, valuedIn, valuation }),
    valuedIn,
  );
  const empty = shown !== undefined && incomeStatementIsEmpty(shown);
  const tables = shown && !empty ? incomeStatementTables(shown, (key) => t(key)) : undefined;
  const columns =
    shown?.map((answer) => periodTitle({ from: answer.from, to: answer.at }, years.data ?? [], locale)) ?? [];
  const exchangeHelp = t("accounting.incomeStatement.exchangeHelp");

  const pdf =
    shown && tables
      ? () => ({
          name: `${t("accounting.incomeStatement.title")} ${from} ${to}.pdf`,
          build: () =>
            buildReportPdf(context, scale, {
              title: t("accounting.incomeStatement.title"),
              subtitle: [
                t("accounting.report.period", { from: formatDate(from, locale), to: formatDate(to, locale) }),
                t("accounting.report.amountsIn", { currency: valuedIn }),
              ],
              columns,
              tables,
              notes: [
                ...unvaluedNotes(shown, (date) => t("accounting.valuation.unvaluedHelp", { date }), locale),
                exchangeHelp,
              ],
            }),
        })
      : undefined;

  return (
    <AccountingPage title={t("accounting.incomeStatement.title")}>
      <div className="flex flex-wrap items-end gap-3">
        {years.data && years.data.length > 0 && (
          <FiscalYearSelect years={years.data} period={period} onChoose={setPeriod} locale={locale} />
        )}
        <DateField
          neverBlank
          label={t("accounting.period.from")}
          value={from}
          onChange={(value) => setPeriod({ from: value, to })}
        />
        <DateField
          neverBlank
          label={t("accounting.period.to")}
          value={to}
          onChange={(value) => setPeriod({ from, to: value })}
        />
        <CurrencySelect
          label={t("accounting.valuation.valuedIn")}
          value={valuedIn}
          onChange={setValuedIn}
          accounting={context.accountingCurrency}
        />
        <ValuationSelect value={valuation} onChange={setValuation} />
        <ReportToolbar compare={context.compare} setCompare={context.setCompare} pdf={pdf} />
      </div>
      {error !== undefined ? (
        <p className="text-red-700">{errorText(error, t)}</p>
      ) : !shown ? (
        <p>{t("common.loading")}</p>
      ) : !tables ? (
        <p className="text-slate-500">{t("common.empty")}</p>
      ) : (
        <>
          {shown.map((answer, i) => (
            <UnvaluedNotice key={i} items={answer.unvalued ?? []} at={answer.at} scaleOf={scaleOf} loc={locale} />
          ))}
          {tables.map((table) => (
            <ReportTable
              key={table.heading}
              table={table}
              columns={columns}
              scale={scale}
              loc={locale}
              accountLink={(account) => ledgerLink(account, { from, to, back: "income-statement" })}
            />
          ))}
          <p className="text-sm text-slate-600">{exchangeHelp}</p>
        </>
      )}
    </AccountingPage>
  );
}

interface FiscalYearSelectProps {
  years: readonly FiscalYear[];
  period: ReportPeriod;
  onChoose: (period: ReportPeriod) => void;
  locale: string;
}

/** "—" whenever the period is not exactly a fiscal year; the latest years first. */
function FiscalYearSelect({ years, period, onChoose, locale }: FiscalYearSelectProps) {
  const t = useText();
  const chosen = fiscalYearOf(period, years)?.start ?? "";
  const choose = (start: string) => {
    const year = years.find((candidate) => candidate.start === start);
    if (year) onChoose({ from: year.start, to: year.end });
  };
  return (
    <Field label={t("accounting.fiscalYears.year")}>
      <select value={chosen} onChange={(event) => choose(event.target.value)} className={inputClass}>
        <option value="">—</option>
        {[...years].reverse().map((year) => (
          <option key={year.start} value={year.start}>
            {fiscalYearLabel(year, locale)}
          </option>
        ))}
      </select>
    </Field>
  );
}
