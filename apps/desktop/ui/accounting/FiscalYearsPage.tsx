// The fiscal years, newest first: an administrator adds the first or the next year, closes the
// earliest open one and reopens the latest closed one; any closing can be checked.
import { Fragment, useState } from "react";
import { useActedRows, useSteadyColumns, type ActedRows } from "../core/actedRows";
import { errorText } from "../core/errorText";
import { formatDate, formatDateTime } from "../core/format";
import { useFormatLocale, useMe } from "../core/session";
import { useApiGet } from "../core/useApiGet";
import { useText } from "../i18n";
import { Badge, PeriodText, secondaryButton } from "../kit";
import { fiscalYearsPaths } from "../records/paths";
import type { FiscalYear } from "../records/types";
import { AccountingPage } from "./AccountingPage";
import { FiscalYearAddForm } from "./FiscalYearAddForm";
import { FiscalYearClosePanel, FiscalYearClosingCheck, FiscalYearReopenPanel, useActorName } from "./FiscalYearPanels";
import { fiscalYearLabel } from "./fiscalYearDates";
import { closableYear, reopenableYear } from "./fiscalYears";

type PanelKind = "close" | "reopen" | "check";

interface OpenPanel {
  kind: PanelKind;
  start: string;
}

export function FiscalYearsPage() {
  const t = useText();
  const me = useMe();
  const locale = useFormatLocale();
  const isAdmin = me?.groups.includes("admin") ?? false;
  const years = useApiGet<FiscalYear[]>(fiscalYearsPaths.list());
  const [panel, setPanel] = useState<OpenPanel>();
  const acted = useActedRows();
  const afterChange = (kind: PanelKind, year: FiscalYear) => {
    // The panel gives way to a line of what was done, as high as it was, until another one opens.
    acted.keep(
      year.start,
      t(kind === "close" ? "accounting.fiscalYears.doneClosed" : "accounting.fiscalYears.doneReopened", {
        year: fiscalYearLabel(year, locale),
      }),
    );
    setPanel(undefined);
    years.reload();
  };
  const openPanel = (next: OpenPanel) => {
    acted.clear();
    setPanel(next);
  };

  return (
    <AccountingPage title={t("accounting.fiscalYears.title")}>
      <p className="text-sm text-slate-600">{t("accounting.fiscalYears.help")}</p>
      {years.error !== undefined ? (
        <p className="text-red-700">{errorText(years.error)}</p>
      ) : years.data === undefined ? (
        <p>{t("common.loading")}</p>
      ) : (
        <>
          {isAdmin && <FiscalYearAddForm years={years.data} onAdded={years.reload} />}
          {years.data.length === 0 ? (
            <p className="text-slate-500">{t("common.empty")}</p>
          ) : (
            <YearTable
              years={years.data}
              isAdmin={isAdmin}
              panel={panel}
              acted={acted}
              onOpen={openPanel}
              onClose={() => setPanel(undefined)}
              onChanged={afterChange}
            />
          )}
        </>
      )}
    </AccountingPage>
  );
}

interface YearTableProps {
  years: readonly FiscalYear[];
  isAdmin: boolean;
  panel?: OpenPanel;
  acted: ActedRows;
  onOpen: (panel: OpenPanel) => void;
  onClose: () => void;
  onChanged: (kind: PanelKind, year: FiscalYear) => void;
}

function YearTable({ years, isAdmin, panel, acted, onOpen, onClose, onChanged }: YearTableProps) {
  const t = useText();
  const locale = useFormatLocale();
  const actorName = useActorName();
  const steadyColumns = useSteadyColumns();
  const toClose = isAdmin ? closableYear(years) : undefined;
  const toReopen = isAdmin ? reopenableYear(years) : undefined;
  const button = (kind: PanelKind, year: FiscalYear, label: string) => (
    <button type="button" className={secondaryButton} onClick={() => onOpen({ kind, start: year.start })}>
      {label}
    </button>
  );
  const panelOf = (kind: PanelKind, year: FiscalYear) => {
    if (kind === "close")
      return <FiscalYearClosePanel year={year} onDone={() => onChanged(kind, year)} onCancel={onClose} />;
    if (kind === "reopen") return <FiscalYearReopenPanel year={year} onDone={() => onChanged(kind, year)} />;
    return <FiscalYearClosingCheck year={year} onClose={onClose} />;
  };

  return (
    <table ref={steadyColumns} className="w-full text-sm">
      <thead className="text-left text-slate-500">
        <tr>
          <th className="py-1 pr-4">{t("accounting.fiscalYears.year")}</th>
          <th className="pr-4">{t("accounting.fiscalYears.period")}</th>
          <th className="pr-4">{t("accounting.fiscalYears.status")}</th>
          <th className="pr-4">{t("accounting.fiscalYears.lastAction")}</th>
          <th />
        </tr>
      </thead>
      <tbody>
        {[...years].reverse().map((year) => {
          const last = year.history?.at(-1);
          return (
            <Fragment key={year.start}>
              <tr className="border-t border-slate-100" data-testid={`fiscal-year-${year.start}`}>
                <td className="py-2 pr-4 font-medium">{fiscalYearLabel(year, locale)}</td>
                <td className="pr-4">
                  <PeriodText text={`${formatDate(year.start, locale)} – ${formatDate(year.end, locale)}`} />
                </td>
                <td className="pr-4">
                  {year.status === "closed" ? (
                    <Badge>{t("accounting.fiscalYears.closed")}</Badge>
                  ) : (
                    <Badge tone="amber">{t("accounting.fiscalYears.open")}</Badge>
                  )}
                </td>
                <td className="pr-4">
                  {last &&
                    t(
                      last.action === "closed"
                        ? "accounting.fiscalYears.closedOn"
                        : "accounting.fiscalYears.reopenedOn",
                      { at: formatDateTime(last.at, locale), by: actorName(last.by) },
                    )}
                  {last?.reason && <div className="text-xs text-slate-500">{`«${last.reason}»`}</div>}
                </td>
                <td className="whitespace-nowrap py-2 text-right">
                  <div className="flex justify-end gap-2">
                    {(year.closings ?? 0) > 0 && button("check", year, t("accounting.fiscalYears.check"))}
                    {year === toClose && button("close", year, t("accounting.fiscalYears.close"))}
                    {year === toReopen && button("reopen", year, t("accounting.fiscalYears.reopen"))}
                  </div>
                </td>
              </tr>
              {acted.lineOf(year.start) && (
                <tr style={{ height: acted.lineOf(year.start)?.height }}>
                  <td colSpan={5} role="status" className="bg-slate-50 px-4 text-slate-600">
                    {acted.lineOf(year.start)?.text}
                  </td>
                </tr>
              )}
              {panel?.start === year.start && (
                <tr ref={acted.rowRef(year.start)} data-testid="fiscal-year-panel">
                  <td colSpan={5} className="bg-slate-50 p-4">
                    {/* a new choice starts its panel afresh */}
                    <Fragment key={panel.kind}>{panelOf(panel.kind, year)}</Fragment>
                  </td>
                </tr>
              )}
            </Fragment>
          );
        })}
      </tbody>
    </table>
  );
}
