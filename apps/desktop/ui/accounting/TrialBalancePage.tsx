// The trial balance: each account's debits, credits and balance per unit over a period, with its
// value in a chosen currency; a row opens the account's ledger in that unit over the period.
import { useMemo, useState } from "react";
import { useNavigate } from "react-router";
import { useAddressQuery } from "../core/addressQuery";
import { errorText } from "../core/errorText";
import { formatDate, formatScaled } from "../core/format";
import { useFormatLocale, useMe } from "../core/session";
import { useApiGet } from "../core/useApiGet";
import { useText } from "../i18n";
import { stickyKeyCell } from "../kit";
import { accountingCurrency } from "../records/helpers";
import { trialBalancePath } from "../records/paths";
import type { TrialBalance, TrialBalanceLine } from "../records/types";
import { AccountingPage } from "./AccountingPage";
import { CurrencySelect, DateField, ValuationSelect, type Valuation } from "./controls";
import { ledgerLink } from "../screenPaths/accounting";
import { ledgerUnitParam } from "./ledgerAddress";
import { useScaleOf, type ScaleOf } from "./scale";
import { SortableHeader } from "./SortableHeader";
import { useSortState } from "./sortState";
import { trialBalanceAccessors, trialBalanceInitialSort } from "./trialBalance";
import { useAccountNames } from "./useAccountNames";

const amountCell = "whitespace-nowrap text-right tabular-nums";
/** The account's number, which the other columns scroll under; a row's own background, hovered or not, hides them. */
const keyColumn = `${stickyKeyCell} pr-3`;

export function TrialBalancePage() {
  const t = useText();
  const me = useMe();
  const locale = useFormatLocale();
  const currency = me ? accountingCurrency(me.tenant) : "CHF";
  const { query, change } = useAddressQuery();
  const from = query.get("from") ?? "";
  const to = query.get("to") ?? "";
  const [valuedIn, setValuedIn] = useState("");
  const [valuation, setValuation] = useState<Valuation>("booked");
  const balance = useApiGet<TrialBalance>(trialBalancePath({ from, to, valuedIn, valuation }));
  const names = useAccountNames();
  const { scaleOf, error: scaleError } = useScaleOf();
  const error = balance.error ?? names.error ?? scaleError;
  const unvalued = balance.data?.unvalued ?? [];

  return (
    <AccountingPage title={t("accounting.nav.trialBalance")}>
      <div className="flex flex-wrap items-end gap-3">
        <DateField label={t("accounting.period.from")} value={from} onChange={(value) => change("from", value)} />
        <DateField label={t("accounting.period.to")} value={to} onChange={(value) => change("to", value)} />
        <CurrencySelect
          label={t("accounting.valuation.valuedIn")}
          value={valuedIn}
          onChange={setValuedIn}
          accounting={currency}
          allowNone
        />
        {valuedIn && <ValuationSelect value={valuation} onChange={setValuation} />}
      </div>
      {error !== undefined ? (
        <p className="text-red-700">{errorText(error, t)}</p>
      ) : !balance.data || !names.loaded || !scaleOf ? (
        <p>{t("common.loading")}</p>
      ) : balance.data.lines.length === 0 ? (
        <p className="text-slate-500">{t("common.empty")}</p>
      ) : (
        <>
          {unvalued.length > 0 && (
            <p
              className="rounded border border-amber-300 bg-amber-50 p-3 text-sm text-amber-900"
              data-testid="unvalued-units"
            >
              {t("accounting.valuation.unvaluedUnits", {
                date: formatDate(balance.data.at ?? "", locale),
                units: unvalued.join(", "),
              })}
            </p>
          )}
          <TrialBalanceTable
            answer={balance.data}
            nameOf={names.nameOf}
            scaleOf={scaleOf}
            lineLink={(line) => ledgerLink(line.accountNo, { unit: ledgerUnitParam(line.unit, currency), from, to })}
          />
        </>
      )}
    </AccountingPage>
  );
}

interface TrialBalanceTableProps {
  answer: TrialBalance;
  nameOf: (number: string) => string | undefined;
  scaleOf: ScaleOf;
  lineLink: (line: TrialBalanceLine) => string;
}

function TrialBalanceTable({ answer, nameOf, scaleOf, lineLink }: TrialBalanceTableProps) {
  const t = useText();
  const locale = useFormatLocale();
  const navigate = useNavigate();
  const { sort, toggle, apply } = useSortState(trialBalanceInitialSort);
  const lines = useMemo(
    () => apply(answer.lines, trialBalanceAccessors(nameOf, sort.dir)),
    [apply, answer.lines, nameOf, sort.dir],
  );
  const valuedIn = answer.valuedIn;
  const header = (column: string, label: string, right = false, className = "") => (
    <SortableHeader
      label={label}
      title={label}
      column={column}
      sort={sort}
      onSort={toggle}
      right={right}
      className={className}
    />
  );
  return (
    // Columns of names and figures: below the widest window their text is smaller, so that the
    // name column keeps its longest word whole beside figures of hundreds of millions; where they
    // still don't fit (a value beside them), the table scrolls sideways in its own box, the
    // account's number staying in view.
    <div className="overflow-x-auto">
      <table className="w-full text-left text-sm max-xl:text-xs">
        <thead className="text-slate-500">
          <tr className="bg-white">
            {header("account", t("accounting.account"), false, keyColumn)}
            {header("name", t("accounting.ledger.name"))}
            {header("unit", t("accounting.unit"))}
            {header("debit", t("accounting.debit"), true)}
            {header("credit", t("accounting.credit"), true)}
            {header("balance", t("accounting.balance"), true)}
            {valuedIn && header("value", t("accounting.valuation.value", { currency: valuedIn }), true)}
          </tr>
        </thead>
        <tbody>
          {lines.map((line) => {
            const amount = (value: number) => formatScaled(value, scaleOf(line.unit), locale);
            return (
              <tr
                key={`${line.accountNo} ${line.unit}`}
                data-testid="trial-balance-line"
                title={t("accounting.ledger.show")}
                className="cursor-pointer border-t border-slate-100 bg-white hover:bg-slate-50"
                onClick={() => navigate(lineLink(line))}
              >
                <td className={`${keyColumn} py-1.5 text-slateblue`}>{line.accountNo}</td>
                <td>{nameOf(line.accountNo) ?? ""}</td>
                <td>{line.unit}</td>
                <td className={amountCell}>{amount(line.debitTotal)}</td>
                <td className={amountCell}>{amount(line.creditTotal)}</td>
                <td className={amountCell}>{amount(line.balance)}</td>
                {valuedIn && (
                  <td className={amountCell}>
                    {line.value === undefined || line.value === null ? (
                      <span className="text-amber-700">{t("accounting.valuation.noPrice")}</span>
                    ) : (
                      formatScaled(line.value, scaleOf(valuedIn), locale)
                    )}
                  </td>
                )}
              </tr>
            );
          })}
        </tbody>
      </table>
    </div>
  );
}
