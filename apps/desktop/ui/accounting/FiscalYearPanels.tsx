// The panels that open below a fiscal year: its closing with the figures to compare first, its
// reopening with a reason, and the check of a closing against the journal.
import { apiRequest } from "../core/api";
import { ErrorNotice } from "../core/ErrorNotice";
import { errorText } from "../core/errorText";
import { formatDateTime, formatScaled } from "../core/format";
import { useFormatLocale, useMe } from "../core/session";
import { useApiGet } from "../core/useApiGet";
import { useSubmit } from "../core/useSubmit";
import { useUsers } from "../core/users";
import { useText } from "../i18n";
import { DetailRow, primaryButton, secondaryButton } from "../kit";
import { accountingCurrency } from "../records/helpers";
import { balanceSheetPath, currenciesPath, fiscalYearsPaths, incomeStatementPath } from "../records/paths";
import type { BalanceSheet, Currency, FiscalYear, FiscalYearClosing, IncomeStatement } from "../records/types";
import { fiscalYearLabel } from "./fiscalYearDates";
import { ReopenWithReason } from "./ReopenWithReason";
import { scaleLookup } from "./scale";

/** Names who did something: "you" for the signed-in user, else the user's name, else the id. */
export function useActorName(): (userId: string | null | undefined) => string {
  const t = useText();
  const me = useMe();
  const { nameOf } = useUsers();
  return (userId) =>
    me !== undefined && userId === me.userId ? t("accounting.fiscalYears.you") : (nameOf(userId) ?? userId ?? "");
}

interface PanelProps {
  year: FiscalYear;
  onDone: () => void;
}

const loadFailure = (error: unknown) => <p className="text-sm text-red-700">{errorText(error)}</p>;

/** Amounts in the accounting currency's decimals and its code, "…" until they are known. */
function useAccountingAmounts(): { amount: (value: number | undefined) => string; error: unknown } {
  const me = useMe();
  const locale = useFormatLocale();
  const currency = me ? accountingCurrency(me.tenant) : "CHF";
  const currencies = useApiGet<Currency[]>(currenciesPath());
  const scale = currencies.data && scaleLookup(currencies.data)(currency);
  return {
    amount: (value) =>
      value === undefined || scale === undefined ? "…" : `${formatScaled(value, scale, locale)} ${currency}`,
    error: currencies.error,
  };
}

export function FiscalYearClosePanel({ year, onDone, onCancel }: PanelProps & { onCancel: () => void }) {
  const t = useText();
  const locale = useFormatLocale();
  const { amount, error: currenciesError } = useAccountingAmounts();
  const income = useApiGet<IncomeStatement>(incomeStatementPath({ from: year.start, to: year.end }));
  const balance = useApiGet<BalanceSheet>(balanceSheetPath({ at: year.end }));
  const { busy, error, submit } = useSubmit();
  const label = fiscalYearLabel(year, locale);
  const result = income.data?.result;
  const loadError = income.error ?? balance.error ?? currenciesError;
  const close = () => submit(() => apiRequest("POST", fiscalYearsPaths.close(year.start)), onDone);
  return (
    <div className="flex flex-col gap-3">
      <h2 className="font-semibold">{t("accounting.fiscalYears.closingTitle", { year: label })}</h2>
      <dl className="grid grid-cols-[max-content_max-content] gap-x-6 gap-y-1" data-testid="closing-figures">
        <DetailRow
          label={t(result !== undefined && result > 0 ? "accounting.result.loss" : "accounting.result.profit")}
          value={amount(result === undefined ? undefined : Math.abs(result))}
        />
        <DetailRow label={t("accounting.balanceSheet.totalAssets")} value={amount(balance.data?.totalAssets)} />
        <DetailRow
          label={t("accounting.balanceSheet.totalLiabilities")}
          value={amount(balance.data === undefined ? undefined : -balance.data.totalLiabilities)}
        />
      </dl>
      {loadError !== undefined && loadFailure(loadError)}
      <p className="text-sm text-slate-600">{t("accounting.fiscalYears.closeHelp")}</p>
      <div className="flex gap-2">
        <button
          type="button"
          className={primaryButton}
          disabled={busy || !income.data || !balance.data}
          onClick={() => void close()}
        >
          {t("accounting.fiscalYears.closeYear", { year: label })}
        </button>
        <button type="button" className={secondaryButton} onClick={onCancel}>
          {t("common.cancel")}
        </button>
      </div>
      <ErrorNotice error={error} />
    </div>
  );
}

export function FiscalYearReopenPanel({ year, onDone }: PanelProps) {
  const t = useText();
  return (
    <ReopenWithReason
      help={t("accounting.fiscalYears.reopenHelp")}
      reasonLabel={t("accounting.fiscalYears.reason")}
      action={t("accounting.fiscalYears.reopen")}
      reopen={(reason) => apiRequest("POST", fiscalYearsPaths.reopen(year.start), { reason })}
      onDone={onDone}
    />
  );
}

export function FiscalYearClosingCheck({ year, onClose }: { year: FiscalYear; onClose: () => void }) {
  const t = useText();
  const locale = useFormatLocale();
  const actorName = useActorName();
  const check = useApiGet<FiscalYearClosing>(fiscalYearsPaths.closing(year.start));
  const closing = check.data?.closing;
  return (
    <div className="flex flex-col gap-3">
      {check.error !== undefined && check.data === undefined ? (
        loadFailure(check.error)
      ) : check.data === undefined ? (
        <p>{t("common.loading")}</p>
      ) : (
        <>
          <p className={check.data.matches ? "text-green-700" : "text-red-700"}>
            {t(check.data.matches ? "accounting.fiscalYears.matches" : "accounting.fiscalYears.differs")}
          </p>
          {closing && (
            <dl className="grid grid-cols-[max-content_auto] gap-x-6 gap-y-1">
              <DetailRow
                label={t("accounting.fiscalYears.closing")}
                value={`${formatDateTime(closing.closedAt, locale)} · ${actorName(closing.closedBy)}`}
              />
              <DetailRow label={t("accounting.fiscalYears.entries")} value={String(closing.entryCount)} />
              <DetailRow
                label={t("accounting.fiscalYears.fingerprint")}
                value={
                  <span className="font-mono" title={closing.fingerprint}>
                    {`${closing.fingerprint.slice(0, 16)}…`}
                  </span>
                }
              />
            </dl>
          )}
          {!check.data.closed && <p className="text-sm text-slate-600">{t("accounting.fiscalYears.reopenedNote")}</p>}
        </>
      )}
      <div>
        <button type="button" className={secondaryButton} onClick={onClose}>
          {t("common.close")}
        </button>
      </div>
    </div>
  );
}
