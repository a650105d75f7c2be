// The day up to which a bank account is reconciled: only a day a statement ends, and only once
// the books agree with the bank's closing that day.
import { useState } from "react";
import { apiRequest } from "../../core/api";
import { ErrorNotice } from "../../core/ErrorNotice";
import { formatDate } from "../../core/format";
import { useApiGet } from "../../core/useApiGet";
import { useSubmit } from "../../core/useSubmit";
import { useText } from "../../i18n";
import { sizedInput, primaryButton, secondaryButton } from "../../kit";
import { bankAccountsPaths, trialBalancePath } from "../../records/paths";
import type { BankAccount, BankStatement, TrialBalance } from "../../records/types";

export interface ReconciledUntilEditorProps {
  link: BankAccount;
  statements: readonly BankStatement[];
  /** An amount of the link's currency as this screen shows it. */
  money: (amount: number) => string;
  loc: string;
  onSaved: () => void;
}

const smallButton = `${secondaryButton} px-2 py-0.5 text-xs`;

export function ReconciledUntilEditor({ link, statements, money, loc, onSaved }: ReconciledUntilEditorProps) {
  const t = useText();
  const [editing, setEditing] = useState(false);
  const { busy, error, setError, submit } = useSubmit();

  const save = (date: string | null) =>
    void submit(
      () => apiRequest("PUT", bankAccountsPaths.reconciledUntil(link.iban), { date }),
      () => {
        setEditing(false);
        onSaved();
      },
    );

  if (editing) {
    return (
      <UntilForm
        link={link}
        statements={statements}
        money={money}
        loc={loc}
        busy={busy}
        error={error}
        onSave={save}
        onCancel={() => setEditing(false)}
      />
    );
  }
  return (
    <div className="flex flex-col gap-1" data-testid="reconciled-until">
      <div className="flex flex-wrap items-center gap-2 text-sm">
        <span>{t("accounting.reconcile.until")}</span>
        <span className="font-medium">
          {link.reconciledUntil ? formatDate(link.reconciledUntil, loc) : t("accounting.reconcile.notSet")}
        </span>
        <button
          type="button"
          className={smallButton}
          onClick={() => {
            setError(undefined);
            setEditing(true);
          }}
        >
          {t(link.reconciledUntil ? "accounting.reconcile.change" : "accounting.reconcile.set")}
        </button>
        {link.reconciledUntil && (
          <button type="button" className={smallButton} disabled={busy} onClick={() => save(null)}>
            {t("accounting.reconcile.remove")}
          </button>
        )}
      </div>
      <ErrorNotice error={error} />
    </div>
  );
}

interface UntilFormProps {
  link: BankAccount;
  statements: readonly BankStatement[];
  money: (amount: number) => string;
  loc: string;
  busy: boolean;
  error: unknown;
  onSave: (date: string) => void;
  onCancel: () => void;
}

function UntilForm({ link, statements, money, loc, busy, error, onSave, onCancel }: UntilFormProps) {
  const t = useText();
  const [day, setDay] = useState("");
  const days = [...new Set(statements.map((statement) => statement.to))].sort().reverse();
  const trialBalance = useApiGet<TrialBalance>(day ? trialBalancePath({ to: day }) : null);
  const bank = statements.find((statement) => statement.to === day)?.closing;
  const books =
    trialBalance.data?.lines.find((line) => line.accountNo === link.account && line.unit === link.currency)?.balance ??
    0;
  const compared = day !== "" && bank !== undefined && trialBalance.data !== undefined;
  const agrees = compared && books === bank;

  return (
    <div
      className="flex flex-col gap-2 rounded border border-slate-200 bg-slate-50 p-3 text-sm"
      data-testid="reconciled-until-editor"
    >
      <p className="text-slate-600">{t("accounting.reconcile.untilHelp")}</p>
      <div className="flex flex-wrap items-center gap-2">
        <select
          className={sizedInput("w-auto")}
          aria-label={t("accounting.reconcile.chooseDay")}
          value={day}
          onChange={(event) => setDay(event.target.value)}
        >
          <option value="">{t("accounting.reconcile.chooseDay")}</option>
          {days.map((option) => (
            <option key={option} value={option}>
              {formatDate(option, loc)}
            </option>
          ))}
        </select>
        {compared && (
          <span>
            {t("accounting.reconcile.bankAndBooks", { bank: money(bank), books: money(books) })}{" "}
            {agrees ? (
              <span className="text-green-700">{t("accounting.bank.agrees")}</span>
            ) : (
              <span className="text-amber-700">
                {t("accounting.bank.bankMinusBooks", { amount: money(bank - books) })}
              </span>
            )}
          </span>
        )}
        <button type="button" className={primaryButton} disabled={!agrees || busy} onClick={() => onSave(day)}>
          {t("common.save")}
        </button>
        <button type="button" className={secondaryButton} onClick={onCancel}>
          {t("common.cancel")}
        </button>
      </div>
      <ErrorNotice error={error ?? trialBalance.error} />
    </div>
  );
}
