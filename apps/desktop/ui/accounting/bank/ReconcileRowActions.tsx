// What a transaction's row offers in the books: the entry it was booked from or matched with, or
// for an open one the invoice it pays, the entries that may stand for it, and a new booking.
import type { ReactNode } from "react";
import { formatScaled } from "../../core/format";
import type { Translate } from "../../i18n";
import { primaryButton, secondaryButton } from "../../kit";
import type { Entry, Payment } from "../../records/types";
import { CollectiveCredit } from "./CollectiveCredit";
import type { CollectivePart } from "./collectiveCredit";
import { candidatesShown, type InvoiceOffer } from "./reconcile";
import { ReconcileEntryButton } from "./ReconcileEntry";
import type { TransactionState } from "./transactionState";

const smallButton = `${secondaryButton} px-2 py-0.5 text-xs`;

/** The texts every row shows alike, translated once for all of them. */
export interface RowTexts {
  booked: string;
  matched: string;
  undo: string;
  earlier: string;
  match: string;
  book: string;
  cancel: string;
}

export function rowTexts(t: Translate): RowTexts {
  return {
    booked: t("accounting.reconcile.booked"),
    matched: t("accounting.reconcile.matched"),
    undo: t("accounting.reconcile.undo"),
    earlier: t("accounting.reconcile.earlier"),
    match: t("accounting.reconcile.match"),
    book: t("accounting.reconcile.book"),
    cancel: t("common.cancel"),
  };
}

export interface ReconcileRowActionsProps {
  state: TransactionState;
  candidates: readonly Entry[];
  offer?: InvoiceOffer;
  /** The details of a collective credit with the invoices they pay. */
  collective?: readonly CollectivePart[];
  /** The payment already recorded from this transaction. */
  recorded?: Payment;
  /** The entry whose preview is open below this row. */
  previewed?: string;
  booking: boolean;
  busy: boolean;
  scale: number;
  loc: string;
  /** For the texts that carry the row's own figures. */
  t: Translate;
  texts: RowTexts;
  onPreview: (entryId: string) => void;
  onMatch: (entry: Entry) => void;
  onUndo: () => void;
  onPay: (offer: InvoiceOffer) => void;
  onBook: () => void;
}

export function ReconcileRowActions(props: ReconcileRowActionsProps) {
  const { state, previewed, loc, t, texts, onPreview } = props;
  const entryButton = (entry: Entry) => (
    <ReconcileEntryButton
      entry={entry}
      loc={loc}
      t={t}
      open={previewed === entry.id}
      onClick={() => onPreview(entry.id)}
    />
  );

  switch (state.state) {
    case "booked":
      return (
        <div className="flex flex-wrap gap-2">
          <span className="text-green-700">{texts.booked}</span>
          {entryButton(state.entry)}
        </div>
      );
    case "matched": {
      const together = state.match.transactionIds?.length ?? 0;
      return (
        <div className="flex flex-wrap items-center gap-2">
          <span className="text-green-700">{texts.matched}</span>
          {state.entry ? entryButton(state.entry) : <span className="font-mono">{state.match.entryId}</span>}
          {together > 1 && (
            <span className="text-slate-500">{t("accounting.reconcile.paymentsTogether", {}, together)}</span>
          )}
          <button type="button" className={smallButton} disabled={props.busy} onClick={props.onUndo}>
            {texts.undo}
          </button>
        </div>
      );
    }
    case "earlier":
      return <span className="text-slate-500">{texts.earlier}</span>;
    case "open":
      return props.recorded ? (
        <span className="text-slate-600">
          {t("accounting.reconcile.paymentRecorded", { number: props.recorded.invoiceNumber ?? "" })}
        </span>
      ) : (
        <OpenActions {...props} entryButton={entryButton} />
      );
  }
}

function OpenActions({
  candidates,
  offer,
  collective,
  booking,
  busy,
  scale,
  loc,
  t,
  texts,
  onMatch,
  onPay,
  onBook,
  entryButton,
}: ReconcileRowActionsProps & { entryButton: (entry: Entry) => ReactNode }) {
  const more = candidates.length - candidatesShown;
  return (
    <div className="flex flex-col items-start gap-1">
      {offer && (
        <div className="flex flex-wrap items-center gap-2">
          <button
            type="button"
            className={`${primaryButton} px-2 py-0.5 text-xs`}
            disabled={busy}
            onClick={() => onPay(offer)}
          >
            {t("accounting.reconcile.payInvoice", { number: offer.invoice.number ?? "" })}
          </button>
          <span className="text-slate-600">
            {offer.invoice.customer?.name} ·{" "}
            {t("accounting.reconcile.invoiceOpen", { amount: formatScaled(offer.open, scale, loc) })}
          </span>
        </div>
      )}
      {collective && <CollectiveCredit parts={collective} scale={scale} loc={loc} />}
      {candidates.slice(0, candidatesShown).map((entry) => (
        <div key={entry.id} className="flex flex-wrap items-center gap-2">
          <button type="button" className={smallButton} disabled={busy} onClick={() => onMatch(entry)}>
            {texts.match}
          </button>
          {entryButton(entry)}
        </div>
      ))}
      {more > 0 && <span className="text-xs text-slate-500">{t("accounting.reconcile.moreCandidates", {}, more)}</span>}
      <button
        type="button"
        className={candidates.length === 0 && !booking ? `${primaryButton} px-2 py-0.5 text-xs` : smallButton}
        disabled={busy}
        onClick={onBook}
      >
        {booking ? texts.cancel : texts.book}
      </button>
    </div>
  );
}
