// A bank transaction's texts and an entry as the reconciliation shows them: a button that opens
// the entry below its row, and that preview with its lines and a way into the journal.
import { Link } from "react-router";
import { formatDate, formatIban, formatScaled } from "../../core/format";
import { useText, type Translate } from "../../i18n";
import { secondaryButton } from "../../kit";
import type { BankTransaction, Entry } from "../../records/types";
import { DescriptionLines } from "../DescriptionLines";
import { journalEntryAddress } from "../../screenPaths/accounting";
import type { ScaleOf } from "../scale";

/** The description's first part: what an entry is called in a row. */
export const entryTitle = (entry: Entry) => entry.description.split(" · ")[0];

export function ReconcileTransactionText({ tx }: { tx: BankTransaction }) {
  return (
    <div className="flex flex-col">
      {tx.info && <span>{tx.info}</span>}
      {(tx.details ?? []).map((detail, index) => (
        <div key={index} className="flex flex-col text-xs">
          {(detail.party || detail.partyIban) && (
            <span>
              {detail.party}{" "}
              {detail.partyIban && <span className="font-mono text-slate-500">{formatIban(detail.partyIban)}</span>}
            </span>
          )}
          {detail.message && <span>{detail.message}</span>}
          {detail.reference && (
            <span className="font-mono">
              {detail.referenceType} <span className="whitespace-nowrap">{detail.reference}</span>
            </span>
          )}
        </div>
      ))}
    </div>
  );
}

export function EntryLabel({ entry, loc, t }: { entry: Entry; loc: string; t: Translate }) {
  return (
    <>
      <span className="font-medium">{formatDate(entry.date, loc)}</span> ·{" "}
      {t("accounting.reconcile.entryNo", { n: entry.number })} · {entryTitle(entry)}
    </>
  );
}

export interface ReconcileEntryButtonProps {
  entry: Entry;
  loc: string;
  t: Translate;
  open: boolean;
  onClick: () => void;
}

export function ReconcileEntryButton({ entry, loc, t, open, onClick }: ReconcileEntryButtonProps) {
  return (
    <button
      type="button"
      className="text-left underline decoration-slate-300 hover:decoration-slate-600"
      aria-expanded={open}
      onClick={onClick}
    >
      <EntryLabel entry={entry} loc={loc} t={t} />
    </button>
  );
}

/** The journal's way back here: where it leads and its text. */
export interface JournalBack {
  to: string;
  label: string;
}

export interface EntryNames {
  nameOf: (number: string) => string | undefined;
  scaleOf: ScaleOf;
  accountingCurrency: string;
}

export interface ReconcileEntryPreviewProps {
  entry: Entry | undefined;
  names: EntryNames;
  loc: string;
  back: JournalBack;
  onClose: () => void;
}

export function ReconcileEntryPreview({ entry, names, loc, back, onClose }: ReconcileEntryPreviewProps) {
  const t = useText();
  if (!entry) return null;
  const amount = (value: number | null | undefined, unit: string) => {
    if (!value) return "";
    const shown = formatScaled(value, names.scaleOf(unit), loc);
    return unit === names.accountingCurrency ? shown : `${unit} ${shown}`;
  };
  return (
    <div
      className="flex flex-col gap-2 rounded border border-slate-200 bg-slate-50 p-3 text-sm"
      data-testid="entry-preview"
    >
      <div className="flex flex-wrap items-start justify-between gap-2">
        <div>
          <p className="font-medium">
            {formatDate(entry.date, loc)} · {t("accounting.reconcile.entryNo", { n: entry.number })}
          </p>
          <DescriptionLines text={entry.description} />
        </div>
        <div className="flex gap-2">
          <Link to={journalEntryAddress(entry.id)} state={{ back }} className={secondaryButton}>
            {t("accounting.reconcile.openInJournal")}
          </Link>
          <button type="button" className={secondaryButton} onClick={onClose}>
            {t("common.close")}
          </button>
        </div>
      </div>
      <table className="w-full">
        <thead className="text-left text-slate-500">
          <tr>
            <th>{t("accounting.account")}</th>
            <th className="text-right">{t("accounting.debit")}</th>
            <th className="text-right">{t("accounting.credit")}</th>
          </tr>
        </thead>
        <tbody>
          {entry.postings.map((posting, index) => {
            const unit = posting.unit ?? names.accountingCurrency;
            return (
              <tr key={index} className="border-t border-slate-200">
                <td className="py-0.5">
                  <span className="mr-2 text-slate-500">{posting.account}</span>
                  {names.nameOf(posting.account)}
                </td>
                <td className="whitespace-nowrap text-right tabular-nums">{amount(posting.debit, unit)}</td>
                <td className="whitespace-nowrap text-right tabular-nums">{amount(posting.credit, unit)}</td>
              </tr>
            );
          })}
        </tbody>
      </table>
    </div>
  );
}
