// The reconciliation of one bank account: each imported transaction set against the books, with
// the entries that may stand for it, the invoice it pays, a new booking, and the day up to which
// the account is reconciled.
import type { RefObject } from "react";
import { Link, useParams } from "react-router";
import { errorText } from "../../core/errorText";
import { ErrorNotice } from "../../core/ErrorNotice";
import { formatIban } from "../../core/format";
import { useMe } from "../../core/session";
import { useApiGet } from "../../core/useApiGet";
import { useFirstAfterTurn } from "../../core/useFirstAfterTurn";
import { WindowedGroups } from "../../core/WindowedBody";
import { useText } from "../../i18n";
import { primaryButton, secondaryButton } from "../../kit";
import { canUseModule } from "../../modules";
import {
  accountsPaths,
  bankAccountsPaths,
  bankMatchesPaths,
  bankStatementsPath,
  currenciesPath,
  entriesPaths,
  invoicesPaths,
  paymentsPaths,
} from "../../records/paths";
import type {
  Account,
  BankAccount,
  BankMatch,
  BankStatement,
  BankTransaction,
  Currency,
  Entry,
  Invoice,
  Payment,
} from "../../records/types";
import { bankPath } from "../../screenPaths/accounting";
import { AccountingPage } from "../AccountingPage";
import { useScaleOf } from "../scale";
import type { ReconcileRow } from "./reconcile";
import { EntryLabel } from "./ReconcileEntry";
import { useReconcileBooks } from "./reconcileBooks";
import { ReconciledUntilEditor } from "./ReconciledUntilEditor";
import { TransactionRow } from "./TransactionRow";
import { TOGETHER, useReconciliation, type ReconciliationProps } from "./useReconciliation";

/** An open row with its candidates and its booking button, before rows are measured. */
const GUESSED_ROW_HEIGHT = 90;
const rowKeyOf = (row: ReconcileRow) => `${row.statement.from}:${row.tx.id}`;

export function ReconcilePage() {
  const t = useText();
  const iban = useParams().iban ?? "";
  const me = useMe();
  const billing = canUseModule(me, "billing");
  const links = useApiGet<BankAccount[]>(bankAccountsPaths.list());
  const statements = useApiGet<BankStatement[]>(bankStatementsPath(iban));
  const entries = useApiGet<Entry[]>(entriesPaths.list());
  const matches = useApiGet<BankMatch[]>(bankMatchesPaths.list());
  const accounts = useApiGet<Account[]>(accountsPaths.list());
  const currencies = useApiGet<Currency[]>(currenciesPath());
  // Asked with the page's other reads, not once they are in.
  const { scaleOf } = useScaleOf();
  const invoices = useApiGet<Invoice[]>(billing ? invoicesPaths.list() : null);
  const payments = useApiGet<Payment[]>(billing ? paymentsPaths.list() : null);
  const link = links.data?.find((candidate) => candidate.iban === iban);
  const loads = [links, statements, entries, matches, accounts];
  const failed = loads.find((load) => load.error !== undefined);
  const books = useReconcileBooks({
    iban,
    link,
    statements: statements.data,
    entries: entries.data,
    matches: matches.data,
  });
  // Worked out in the task that brought the last read, drawn in the next.
  const shownBooks = useFirstAfterTurn(accounts.data !== undefined ? books : undefined);

  const titleParts = [t("accounting.reconcile.title"), formatIban(iban), ...(link?.name ? [link.name] : [])];
  let content;
  if (failed) content = <p className="text-red-700">{errorText(failed.error, t)}</p>;
  else if (!links.data || !statements.data || !entries.data || !matches.data || !accounts.data)
    content = <p>{t("common.loading")}</p>;
  else if (!link) content = <p>{t("accounting.reconcile.notLinked")}</p>;
  else if (!shownBooks) content = <p>{t("common.loading")}</p>;
  else {
    content = (
      <Reconciliation
        iban={iban}
        link={link}
        statements={statements.data}
        books={shownBooks}
        entries={entries}
        matches={matches}
        accounts={accounts.data}
        currencies={currencies.data ?? []}
        scaleOf={scaleOf}
        invoices={invoices.data}
        payments={payments}
        onLinksChanged={links.reload}
      />
    );
  }
  return (
    <AccountingPage
      title={titleParts.join(" · ")}
      actions={
        <Link to={bankPath()} className="underline">
          {t("accounting.bank.title")}
        </Link>
      }
    >
      {content}
    </AccountingPage>
  );
}

function Reconciliation(props: ReconciliationProps) {
  const { link, statements, onLinksChanged } = props;
  const {
    t,
    loc,
    amount,
    ledgerName,
    rows,
    openRows,
    listed,
    shown,
    onlyOpen,
    showOnlyOpen,
    showMore,
    obvious,
    progress,
    matchObvious,
    selected,
    clearSelection,
    jointBox,
    jointOffer,
    selectedTransactions,
    jointDone,
    matchTogether,
    busy,
    errors,
    preview,
    bookingId,
    candidatesOf,
    acted,
    steadyColumns,
    context,
    billingOf,
    previewOf,
    actions,
    suggestionFor,
  } = useReconciliation(props);

  return (
    <div className="flex flex-col gap-4">
      <div className="flex flex-col gap-2 text-sm">
        <p>
          {t("accounting.reconcile.summary", { open: openRows.length }, rows.length)}{" "}
          {t("accounting.reconcile.ledgerAccount", { account: `${link.account} ${ledgerName ?? ""}`.trim() })}
        </p>
        <ReconciledUntilEditor link={link} statements={statements} money={amount} loc={loc} onSaved={onLinksChanged} />
        {/* As high as its button, which goes once the obvious pairs are matched: the rows below stay put. */}
        <div className="flex min-h-8 flex-wrap items-center gap-3">
          {obvious.length > 0 && (
            <button
              type="button"
              className={primaryButton}
              disabled={progress !== undefined}
              onClick={() => void matchObvious()}
            >
              {t("accounting.reconcile.matchObvious", {}, obvious.length)}
            </button>
          )}
          {progress && <span>{t("accounting.bank.progress", { done: progress.done, of: progress.of })}</span>}
          <label className="flex items-center gap-2">
            <input type="checkbox" checked={onlyOpen} onChange={(event) => showOnlyOpen(event.target.checked)} />
            {t("accounting.reconcile.onlyOpen")}
          </label>
        </div>
      </div>
      {!jointOffer && jointDone && (
        <p
          role="status"
          className="rounded border border-slate-200 p-3 text-sm text-slate-600"
          style={{ height: jointDone.height }}
        >
          {jointDone.text}
        </p>
      )}
      {jointOffer && (
        <JointBox
          boxRef={jointBox}
          transactions={selectedTransactions}
          candidates={jointOffer}
          busy={busy === TOGETHER}
          error={errors[TOGETHER]}
          amount={amount}
          loc={loc}
          onMatch={(entry) => void matchTogether(entry)}
          onClear={clearSelection}
        />
      )}
      {shown.length === 0 ? (
        <p className="text-sm text-slate-500">
          {t(onlyOpen && rows.length > 0 ? "accounting.reconcile.allDone" : "accounting.reconcile.none")}
        </p>
      ) : (
        <table ref={steadyColumns} className="w-full text-sm" data-testid="reconcile-rows">
          <thead className="text-left text-slate-500">
            <tr>
              <th className="w-6" />
              <th className="py-1">{t("accounting.reconcile.date")}</th>
              <th>{t("accounting.reconcile.text")}</th>
              <th className="text-right">{t("accounting.reconcile.amount")}</th>
              <th className="pl-3">{t("accounting.bank.inBooks")}</th>
            </tr>
          </thead>
          <WindowedGroups rows={shown} rowKey={rowKeyOf} columns={5} guessedRowHeight={GUESSED_ROW_HEIGHT}>
            {(row) => {
              const { tx } = row;
              return (
                <TransactionRow
                  key={rowKeyOf(row)}
                  row={row}
                  context={context}
                  actions={actions}
                  candidates={candidatesOf.get(tx) ?? []}
                  // Only a row that the action takes out of the list leaves a line of what was done;
                  // with every row shown, the row stays and shows its new state.
                  line={onlyOpen ? acted.lineOf(tx.id) : undefined}
                  rowRef={acted.rowRef(tx.id)}
                  selected={selected.includes(tx.id)}
                  previewed={preview?.txId === tx.id ? preview.entryId : undefined}
                  preview={previewOf(tx.id)}
                  billing={billingOf(tx)}
                  booking={bookingId === tx.id}
                  suggested={bookingId === tx.id ? suggestionFor(tx) : undefined}
                  busy={busy === tx.id}
                  error={errors[tx.id]}
                />
              );
            }}
          </WindowedGroups>
        </table>
      )}
      {listed.length > shown.length && (
        <button type="button" className="self-start underline" onClick={showMore}>
          {t("accounting.bank.more", {}, listed.length - shown.length)}
        </button>
      )}
    </div>
  );
}

interface JointBoxProps {
  boxRef: RefObject<HTMLDivElement | null>;
  transactions: readonly BankTransaction[];
  candidates: readonly Entry[];
  busy: boolean;
  error: unknown;
  amount: (value: number) => string;
  loc: string;
  onMatch: (entry: Entry) => void;
  onClear: () => void;
}

/** Several transactions selected: the entries that move the account by their total. */
function JointBox({ boxRef, transactions, candidates, busy, error, amount, loc, onMatch, onClear }: JointBoxProps) {
  const t = useText();
  const total = transactions.reduce((sum, tx) => sum + tx.amount, 0);
  return (
    <div
      ref={boxRef}
      className="flex flex-col gap-2 rounded border border-slate-200 bg-slate-50 p-3 text-sm"
      data-testid="joint-box"
    >
      <div className="flex flex-wrap items-center gap-3">
        <span className="font-medium">
          {t("accounting.reconcile.selected", { total: amount(total) }, transactions.length)}
        </span>
        <button type="button" className="underline" onClick={onClear}>
          {t("accounting.reconcile.clearSelection")}
        </button>
      </div>
      {candidates.length === 0 ? (
        <p className="text-slate-500">{t("accounting.reconcile.noneTogether")}</p>
      ) : (
        candidates.map((entry) => (
          <div key={entry.id} className="flex flex-wrap items-center gap-2">
            <button
              type="button"
              className={`${secondaryButton} px-2 py-0.5 text-xs`}
              disabled={busy}
              onClick={() => onMatch(entry)}
            >
              {t("accounting.reconcile.matchTogether")}
            </button>
            <span>
              <EntryLabel entry={entry} loc={loc} t={t} />
            </span>
          </div>
        ))
      )}
      <ErrorNotice error={error} />
    </div>
  );
}
