// One transaction of the reconciliation as its own group of table rows: its facts and what it
// offers in the books, or the line of what an action did in its place, and below it the preview
// of an entry or the booking form. A row draws again only when what it shows changes, so that an
// action in one row leaves the others as they are.
import { memo, type RefCallback } from "react";
import { ErrorNotice } from "../../core/ErrorNotice";
import type { ActedLine } from "../../core/actedRows";
import { formatDate, formatScaled } from "../../core/format";
import type { Translate } from "../../i18n";
import type { Account, BankTransaction, Entry } from "../../records/types";
import { BookTransactionForm } from "./BookTransactionForm";
import type { BankLedger, InvoiceOffer, ReconcileRow, TransactionBilling } from "./reconcile";
import { ReconcileEntryPreview, ReconcileTransactionText, type EntryNames, type JournalBack } from "./ReconcileEntry";
import { ReconcileRowActions, type RowTexts } from "./ReconcileRowActions";
import { sameTransactionState } from "./transactionState";

/** What every row of one account's reconciliation shares. */
export interface ReconcileContext {
  iban: string;
  ledger: BankLedger;
  scale: number;
  loc: string;
  t: Translate;
  texts: RowTexts;
  back: JournalBack;
  /** The accounts a transaction may be booked against. */
  options: readonly Account[];
}

/** What a row's user does; the same functions for every row and every draw. */
export interface ReconcileActions {
  select: (txId: string) => void;
  preview: (txId: string, entryId: string) => void;
  closePreview: () => void;
  match: (tx: BankTransaction, entry: Entry) => void;
  undo: (tx: BankTransaction) => void;
  pay: (tx: BankTransaction, offer: InvoiceOffer) => void;
  book: (txId: string) => void;
  booked: (txId: string) => void;
}

export interface TransactionRowProps {
  row: ReconcileRow;
  context: ReconcileContext;
  actions: ReconcileActions;
  candidates: readonly Entry[];
  /** The line that stands in the row's place once an action took it out of the list. */
  line?: ActedLine;
  rowRef: RefCallback<HTMLElement>;
  selected: boolean;
  /** The entry whose preview is open below this row. */
  previewed?: string;
  /** The previewed entry itself, with the names its lines show; absent until the units are in. */
  preview?: { entry: Entry | undefined; names: EntryNames };
  /** Absent for users without billing, until loaded, and where billing holds nothing for the transaction. */
  billing?: TransactionBilling;
  booking: boolean;
  /** While booking: the account the transaction's party was booked on last time. */
  suggested?: Account;
  busy: boolean;
  error: unknown;
}

const sameEntries = (a: readonly Entry[], b: readonly Entry[]) =>
  a.length === b.length && a.every((entry, index) => entry === b[index]);

/**
 * The books read again give every row and list of candidates anew: a row whose transaction, state
 * and candidates are the same as before shows the same, and is not drawn again.
 */
function showsTheSame(before: TransactionRowProps, now: TransactionRowProps): boolean {
  return (Object.keys(now) as (keyof TransactionRowProps)[]).every((name) => {
    if (name === "row")
      return (
        before.row.tx === now.row.tx &&
        before.row.statement === now.row.statement &&
        sameTransactionState(before.row.state, now.row.state)
      );
    if (name === "candidates") return sameEntries(before.candidates, now.candidates);
    if (name === "preview")
      return before.preview?.entry === now.preview?.entry && before.preview?.names === now.preview?.names;
    return Object.is(before[name], now[name]);
  });
}

export const TransactionRow = memo(function TransactionRow({
  row,
  context,
  actions,
  candidates,
  line,
  rowRef,
  selected,
  previewed,
  preview,
  billing,
  booking,
  suggested,
  busy,
  error,
}: TransactionRowProps) {
  const { tx, state } = row;
  const { iban, scale, loc, t } = context;
  // Written once for the cells and the check box's label alike.
  const day = formatDate(tx.bookingDate ?? "", loc);
  const shownAmount = formatScaled(tx.amount, scale, loc);
  const facts = (
    <>
      <td className="whitespace-nowrap py-1 pr-3">{tx.bookingDate && day}</td>
      <td className="pr-3">
        <ReconcileTransactionText tx={tx} />
      </td>
      <td className={`whitespace-nowrap text-right tabular-nums ${tx.amount < 0 ? "" : "text-green-700"}`}>
        {shownAmount}
      </td>
    </>
  );
  if (line) {
    return (
      <tbody ref={rowRef} className="border-t border-slate-100" data-testid="reconcile-row">
        <tr className="align-top" style={{ height: line.height }}>
          <td className="py-1" />
          {facts}
          <td className="pl-3 text-slate-600" role="status">
            {line.text}
          </td>
        </tr>
      </tbody>
    );
  }
  const open = state.state === "open";
  return (
    <tbody ref={rowRef} className="border-t border-slate-100" data-testid="reconcile-row">
      <tr className="align-top">
        <td className="py-1">
          {open && (
            <input
              type="checkbox"
              aria-label={t("accounting.reconcile.select", {
                date: day,
                amount: shownAmount,
              })}
              checked={selected}
              onChange={() => actions.select(tx.id)}
            />
          )}
        </td>
        {facts}
        <td className="pl-3">
          <ReconcileRowActions
            state={state}
            candidates={candidates}
            offer={open ? billing?.offer : undefined}
            collective={open ? billing?.collective : undefined}
            recorded={billing?.recorded}
            previewed={previewed}
            booking={booking}
            busy={busy}
            scale={scale}
            loc={loc}
            t={t}
            texts={context.texts}
            onPreview={(entryId) => actions.preview(tx.id, entryId)}
            onMatch={(entry) => actions.match(tx, entry)}
            onUndo={() => actions.undo(tx)}
            onPay={(offer) => actions.pay(tx, offer)}
            onBook={() => actions.book(tx.id)}
          />
          <ErrorNotice error={error} />
        </td>
      </tr>
      {preview && (
        <tr>
          <td />
          <td colSpan={4} className="pb-2">
            <ReconcileEntryPreview
              entry={preview.entry}
              names={preview.names}
              loc={loc}
              back={context.back}
              onClose={actions.closePreview}
            />
          </td>
        </tr>
      )}
      {booking && open && (
        <tr>
          <td />
          <td colSpan={4} className="pb-2">
            <BookTransactionForm
              iban={iban}
              tx={tx}
              ledger={context.ledger}
              options={context.options}
              suggested={suggested}
              scale={scale}
              loc={loc}
              reversed={state.reversed}
              onBooked={() => actions.booked(tx.id)}
            />
          </td>
        </tr>
      )}
    </tbody>
  );
}, showsTheSame);
