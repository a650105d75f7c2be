// The balance sheet at a day, beside the close of the year before, in a chosen currency and
// valuation; each account leads to its ledger for the year up to that day.
import { useState } from "react";
import { useAddressQuery } from "../core/addressQuery";
import { errorText } from "../core/errorText";
import { formatDate, formatScaled } from "../core/format";
import { balanceSheetPath } from "../records/paths";
import type { BalanceSheet } from "../records/types";
import { AccountingPage } from "./AccountingPage";
import { CurrencySelect, DateField, ValuationSelect, type Valuation } from "./controls";
import { ledgerLink } from "../screenPaths/accounting";
import { previousComparisonDate, yearStartOf } from "./reportPeriods";
import { ReportTable, UnvaluedNotice } from "./ReportTable";
import { balanceSheetTables, unvaluedNotes } from "./reportTables";
import { ReportToolbar } from "./ReportToolbar";
import { today } from "../core/dates";
import { buildReportPdf, useReportAnswers, useReportContext, type ReportContext } from "./useReportContext";

export function BalanceSheetPage() {
  const context = useReportContext();
  const { t, locale, years } = context;
  const { query, change } = useAddressQuery();
  const at = query.get("at") || today();
  const [valuedIn, setValuedIn] = useState(context.accountingCurrency);
  const [valuation, setValuation] = useState<Valuation>("booked");
  const comparisonDate = years.data && previousComparisonDate(at, years.data);
  const {
    answers: shown,
    error,
    scale,
    scaleOf,
  } = useReportAnswers<BalanceSheet>(
    context,
    balanceSheetPath({ at, valuedIn, valuation }),
    comparisonDate && balanceSheetPath({ at: comparisonDate, valuedIn, valuation }),
    valuedIn,
  );
  const tables = shown && balanceSheetTables(shown, (key) => t(key));
  const columns = shown?.map((answer) => formatDate(answer.at, locale)) ?? [];
  const priorNote = shown && priorResultNote(shown[0], scale, context);
  const yearStart = years.data ? yearStartOf(at, years.data) : undefined;

  const pdf =
    shown && tables
      ? () => ({
          name: `${t("accounting.balanceSheet.title")} ${at}.pdf`,
          build: () =>
            buildReportPdf(context, scale, {
              title: t("accounting.balanceSheet.title"),
              subtitle: [
                t("accounting.report.atDate", { date: formatDate(at, locale) }),
                t("accounting.report.amountsIn", { currency: valuedIn }),
                t(`accounting.valuation.${valuation}`),
              ],
              columns,
              tables,
              notes: [
                ...(priorNote ? [priorNote] : []),
                ...unvaluedNotes(shown, (date) => t("accounting.valuation.unvaluedHelp", { date }), locale),
              ],
            }),
        })
      : undefined;

  return (
    <AccountingPage title={t("accounting.balanceSheet.title")}>
      <div className="flex flex-wrap items-end gap-3">
        <DateField
          neverBlank
          label={t("accounting.balanceSheet.at")}
          value={at}
          onChange={(value) => change("at", value)}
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
      ) : !shown || !tables ? (
        <p>{t("common.loading")}</p>
      ) : (
        <>
          {shown.map((answer, i) => (
            <UnvaluedNotice key={i} items={answer.unvalued ?? []} at={answer.at} scaleOf={scaleOf} loc={locale} />
          ))}
          {/* Assets beside liabilities only where both tables have room for their labels. */}
          <div className="grid grid-cols-[repeat(auto-fit,minmax(min(100%,34rem),1fr))] gap-6">
            {tables.map((table) => (
              <ReportTable
                key={table.heading}
                table={table}
                columns={columns}
                scale={scale}
                loc={locale}
                accountLink={(account) => ledgerLink(account, { from: yearStart, to: at, back: "balance-sheet" })}
              />
            ))}
          </div>
          {priorNote && <p className="text-sm text-slate-600">{priorNote}</p>}
        </>
      )}
    </AccountingPage>
  );
}

/** The results of earlier years that the service counted on an account without an entry. */
function priorResultNote(answer: BalanceSheet, scale: number, { t, locale }: ReportContext): string | undefined {
  if (answer.priorResult === 0 || answer.priorResultAccount === null) return undefined;
  return t("accounting.balanceSheet.priorResultIn", {
    account: answer.priorResultAccount,
    amount: formatScaled(-answer.priorResult, scale, locale),
  });
}
