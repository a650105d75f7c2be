// A new entry booked from a bank transaction: the bank's ledger account against one or more
// accounts chosen, which together take the transaction's whole amount. A transaction whose first
// booking was reversed cannot carry its bank source again (the service books a source once and
// would answer the reversed entry): the new entry is booked without it and matched with the
// transaction.
import { useState } from "react";
import { apiRequest } from "../../core/api";
import { ErrorNotice } from "../../core/ErrorNotice";
import { formatDate, formatScaled } from "../../core/format";
import { useSubmit } from "../../core/useSubmit";
import { useText } from "../../i18n";
import { Field, inputClass, sizedInput, primaryButton, secondaryButton } from "../../kit";
import { bankMatchesPaths, entriesPaths } from "../../records/paths";
import type { Account, BankTransaction, Entry } from "../../records/types";
import { AccountPicker, accountLabel } from "../../core/AccountPicker";
import { firstWord, parseScaledAmount, toPlainDecimal } from "../../core/amounts";
import { bankEntry, transactionDescription, type BankLedger } from "./reconcile";

interface Line {
  account: string;
  amount: string;
}

export interface BookTransactionFormProps {
  iban: string;
  tx: BankTransaction;
  ledger: BankLedger;
  /** The accounts a bank transaction may be booked against. */
  options: readonly Account[];
  /** The account the same party was booked on last time. */
  suggested?: Account;
  scale: number;
  loc: string;
  /** The entry booked from this transaction before and reversed since. */
  reversed?: Entry;
  onBooked: () => void;
}

async function bookAgain(iban: string, tx: BankTransaction, entry: ReturnType<typeof bankEntry>): Promise<void> {
  const { source: _reversedSource, ...withoutSource } = entry;
  const booked = await apiRequest<Entry>("POST", entriesPaths.list(), withoutSource);
  await apiRequest("POST", bankMatchesPaths.list(), { iban, transactionId: tx.id, entryId: booked.id });
}

export function BookTransactionForm({
  iban,
  tx,
  ledger,
  options,
  suggested,
  scale,
  loc,
  reversed,
  onBooked,
}: BookTransactionFormProps) {
  const t = useText();
  const whole = Math.abs(tx.amount);
  const [description, setDescription] = useState(() => transactionDescription(tx));
  const [lines, setLines] = useState<Line[]>(() => [
    { account: suggested ? accountLabel(suggested) : "", amount: toPlainDecimal(whole, scale) },
  ]);
  const { busy, error, submit } = useSubmit();

  const read = lines.map((line) => ({
    account: firstWord(line.account),
    amount: parseScaledAmount(line.amount, scale),
  }));
  const left = whole - read.reduce((sum, line) => sum + (line.amount ?? 0), 0);
  const offered = new Set(options.map((option) => option.number));
  const ready =
    read.every((line) => offered.has(line.account) && (line.amount ?? 0) > 0) &&
    left === 0 &&
    description.trim() !== "" &&
    !busy;
  const several = lines.length > 1;

  const change = (index: number, changes: Partial<Line>) =>
    setLines(lines.map((line, at) => (at === index ? { ...line, ...changes } : line)));

  const book = () => {
    const counter = read.map((line) => ({ account: line.account, amount: line.amount ?? 0 }));
    const entry = bankEntry(iban, tx, ledger, counter, description.trim());
    void submit(
      () => (reversed ? bookAgain(iban, tx, entry) : apiRequest("POST", entriesPaths.list(), entry)),
      onBooked,
    );
  };

  const help = t(tx.amount > 0 ? "accounting.reconcile.creditHelp" : "accounting.reconcile.debitHelp", {
    bank: ledger.account,
  });
  return (
    <div
      className="flex flex-col gap-3 rounded border border-slate-200 bg-slate-50 p-3 text-sm"
      data-testid="book-form"
    >
      <p className="text-slate-600">
        {help}
        {suggested && ` ${t("accounting.reconcile.suggested")}`}
      </p>
      <Field label={t("accounting.reconcile.description")} wide>
        <input className={inputClass} value={description} onChange={(event) => setDescription(event.target.value)} />
      </Field>
      {lines.map((line, index) => {
        const n = index + 1;
        const label = several ? t("accounting.reconcile.accountN", { n }) : t("accounting.account");
        return (
          // The account keeps room for a long name: where the row is narrow, the amount goes below it.
          <div key={index} className="flex flex-wrap items-end gap-2">
            <div className="min-w-[min(100%,28rem)] flex-1">
              {/* Shown for the eye; the field carries the same label for assistive technology. */}
              <span className="mb-1 block text-xs text-slate-500" aria-hidden>
                {label}
              </span>
              <AccountPicker
                label={label}
                placeholder={t("accounting.reconcile.accountPlaceholder")}
                value={line.account}
                accounts={options}
                onChange={(account) => change(index, { account })}
              />
            </div>
            <input
              className={`${sizedInput("w-36")} text-right`}
              aria-label={several ? t("accounting.reconcile.amountN", { n }) : t("accounting.reconcile.amount")}
              value={line.amount}
              onChange={(event) => change(index, { amount: event.target.value })}
            />
            {several && (
              <button
                type="button"
                className={secondaryButton}
                aria-label={t("accounting.reconcile.removeLine", { n })}
                onClick={() => setLines(lines.filter((_, at) => at !== index))}
              >
                ×
              </button>
            )}
          </div>
        );
      })}
      <div className="flex flex-wrap items-center gap-3">
        <button
          type="button"
          className={secondaryButton}
          onClick={() => setLines([...lines, { account: "", amount: left > 0 ? toPlainDecimal(left, scale) : "" }])}
        >
          {t("accounting.manualEntry.addLine")}
        </button>
        {left > 0 && (
          <span className="text-amber-700">
            {t("accounting.reconcile.left", { amount: formatScaled(left, scale, loc) })}
          </span>
        )}
        {left < 0 && (
          <span className="text-red-700">
            {t("accounting.reconcile.tooMuch", { amount: formatScaled(-left, scale, loc) })}
          </span>
        )}
        <button type="button" className={primaryButton} disabled={!ready} onClick={book}>
          {t("accounting.reconcile.bookOn", { date: formatDate(tx.bookingDate ?? "", loc) })}
        </button>
      </div>
      <ErrorNotice error={error} />
    </div>
  );
}
