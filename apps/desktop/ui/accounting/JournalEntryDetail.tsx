// One booked entry opened in the journal: how it relates to reversals, reverse it or copy it into
// a new entry, its postings, and its supporting files beside the viewer.
import { useMemo, useState } from "react";
import { useNavigate } from "react-router";
import { apiRequest } from "../core/api";
import { ErrorNotice } from "../core/ErrorNotice";
import { formatDate, formatScaled } from "../core/format";
import { useMe } from "../core/session";
import { useText } from "../i18n";
import { primaryButton, secondaryButton } from "../kit";
import { accountingCurrency } from "../records/helpers";
import { entriesPaths } from "../records/paths";
import type { Attachment, Entry, Posting } from "../records/types";
import { toPlainDecimal } from "../core/amounts";
import { newEntryPath } from "../screenPaths/accounting";
import { AttachmentViewer } from "./AttachmentViewer";
import { EntryFiles } from "./EntryFiles";
import { entryToDraft } from "./entryCheck";
import { formatUnitAmount } from "./journalList";
import type { ScaleOf } from "./scale";
import { useLiveAccountNames } from "./useJournalSearch";

export interface JournalEntryDetailProps {
  entry: Entry;
  /** Every entry of the journal, for the reversal notes. */
  entries: readonly Entry[];
  loc: string;
  /** The journal's decimals of every currency and unit. */
  scaleOf: ScaleOf;
  onFilesChanged: () => void;
  /** After a reversal was booked, for the journal to reload its entries. */
  onBooked: () => void;
}

interface Books {
  currency: string;
  scaleOf: ScaleOf;
  nameOf: (number: string) => string | undefined;
  loc: string;
}

export function JournalEntryDetail({
  entry,
  entries,
  loc,
  scaleOf,
  onFilesChanged,
  onBooked,
}: JournalEntryDetailProps) {
  const me = useMe();
  const { nameOf } = useLiveAccountNames();
  const [shown, setShown] = useState<Attachment>();
  const books = useMemo<Books>(
    () => ({ currency: me ? accountingCurrency(me.tenant) : "CHF", scaleOf, nameOf, loc }),
    [me, scaleOf, nameOf, loc],
  );

  return (
    // The viewer beside the postings where the window is wide, below them where it is not; either
    // column no wider than its share, so a page at 100 % scrolls inside the viewer.
    <div className={shown ? "grid grid-cols-1 gap-4 xl:grid-cols-5" : ""} data-testid="entry-detail">
      <div className="flex min-w-0 flex-col gap-4 xl:col-span-2">
        <Reversal entry={entry} entries={entries} books={books} onBooked={onBooked} />
        <PostingsTable postings={entry.postings} books={books} />
        <EntryFiles entryId={entry.id} shown={shown} onShow={setShown} onFilesChanged={onFilesChanged} />
      </div>
      {shown && (
        <div className="min-w-0 xl:col-span-3">
          <AttachmentViewer file={shown} onClose={() => setShown(undefined)} />
        </div>
      )}
    </div>
  );
}

interface ReversalProps {
  entry: Entry;
  entries: readonly Entry[];
  books: Books;
  onBooked: () => void;
}

/** The note on reversals, "Reverse…" with its question, and "Copy to a new entry". */
function Reversal({ entry, entries, books, onBooked }: ReversalProps) {
  const t = useText();
  const navigate = useNavigate();
  const [asking, setAsking] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<unknown>();
  const [made, setMade] = useState<Entry>();
  const reverses = entry.reversalOf ? entries.find((other) => other.id === entry.reversalOf) : undefined;
  const reversedBy = entries.find((other) => other.reversalOf === entry.id);
  const note = reverses
    ? t("accounting.manualEntry.reverses", { number: reverses.number, date: formatDate(reverses.date, books.loc) })
    : reversedBy
      ? t("accounting.manualEntry.reversedBy", {
          number: reversedBy.number,
          date: formatDate(reversedBy.date, books.loc),
        })
      : made && t("accounting.manualEntry.reversedNow", { number: made.number });
  const reversible = !entry.reversalOf && !reversedBy && !made;

  const reverse = async () => {
    setBusy(true);
    setError(undefined);
    try {
      setMade(await apiRequest<Entry>("POST", entriesPaths.reverse(entry.id)));
      setAsking(false);
      onBooked();
    } catch (failure) {
      setError(failure);
    }
    setBusy(false);
  };

  const copy = () => {
    const format = (amount: number, unit: string) => toPlainDecimal(amount, books.scaleOf(unit));
    void navigate(newEntryPath(), { state: { draft: entryToDraft(entry, books.currency, format, books.nameOf) } });
  };

  return (
    <div className="flex flex-col gap-2">
      {note && <p className="text-sm text-slate-600">{note}</p>}
      {asking ? (
        <div className="flex flex-wrap items-center gap-2 rounded border border-amber-300 bg-amber-50 px-3 py-2 text-sm">
          <span className="flex-1">{t("accounting.manualEntry.reverseQuestion")}</span>
          <button type="button" className={primaryButton} disabled={busy} onClick={() => void reverse()}>
            {t("accounting.manualEntry.reverseConfirm")}
          </button>
          <button type="button" className={secondaryButton} disabled={busy} onClick={() => setAsking(false)}>
            {t("common.cancel")}
          </button>
        </div>
      ) : (
        <div className="flex flex-wrap gap-2">
          {reversible && (
            <button type="button" className={secondaryButton} onClick={() => setAsking(true)}>
              {t("accounting.manualEntry.reverse")}
            </button>
          )}
          <button type="button" className={secondaryButton} onClick={copy}>
            {t("accounting.manualEntry.copy")}
          </button>
        </div>
      )}
      <ErrorNotice error={error} />
    </div>
  );
}

/** A posting in another unit: its value in the accounting currency and its rate. */
function valuation(posting: Posting, unit: string, books: Books, rateText: (rate: string) => string): string {
  if (unit === books.currency) return "";
  const parts: string[] = [];
  if (posting.value !== undefined && posting.value !== null)
    parts.push(formatUnitAmount(posting.value, books.currency, books.scaleOf, books.loc));
  if (posting.rate) parts.push(rateText(posting.rate));
  return parts.join(" · ");
}

function PostingsTable({ postings, books }: { postings: readonly Posting[]; books: Books }) {
  const t = useText();
  const side = (amount: number | null | undefined, unit: string) =>
    amount ? formatScaled(amount, books.scaleOf(unit), books.loc) : "";
  return (
    <table className="w-full text-sm" data-testid="entry-postings">
      <thead className="text-left text-xs text-slate-500">
        <tr>
          <th colSpan={2} className="py-1 pr-2 font-normal">
            {t("accounting.account")}
          </th>
          <th className="pr-2 text-right font-normal">{t("accounting.debit")}</th>
          <th className="pr-2 text-right font-normal">{t("accounting.credit")}</th>
          <th className="pr-2 font-normal">{t("accounting.unit")}</th>
          <th />
        </tr>
      </thead>
      <tbody>
        {postings.map((posting, index) => {
          const unit = posting.unit ?? books.currency;
          return (
            <tr key={index} className="border-t border-slate-100">
              <td className="py-1 pr-2">{posting.account}</td>
              {/* The name takes what the figures leave, shortened where that is too little (beside the viewer). */}
              <td className="w-full max-w-0 truncate pr-2 text-slate-500" title={books.nameOf(posting.account)}>
                {books.nameOf(posting.account)}
              </td>
              <td className="pr-2 text-right tabular-nums">{side(posting.debit, unit)}</td>
              <td className="pr-2 text-right tabular-nums">{side(posting.credit, unit)}</td>
              <td className="pr-2">{unit}</td>
              <td className="text-slate-500">
                {valuation(posting, unit, books, (rate) => t("accounting.valuation.rate", { rate }))}
              </td>
            </tr>
          );
        })}
      </tbody>
    </table>
  );
}
