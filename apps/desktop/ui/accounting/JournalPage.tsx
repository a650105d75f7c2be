// The journal: every entry of the company, searched, filtered and sorted in memory, shown a page of
// rows at a time; a row opens the entry's detail below it. Only the entries in and near the view
// are drawn, and the one open wherever it is, so that pages shown after "more" cost nothing.
import { memo, useCallback, useMemo, useState } from "react";
import { Link, useLocation, useSearchParams } from "react-router";
import { ArrowLeft, Paperclip } from "lucide-react";
import { errorText } from "../core/errorText";
import { formatDate } from "../core/format";
import { useFormatLocale } from "../core/session";
import { WindowedGroups } from "../core/WindowedBody";
import { useText } from "../i18n";
import { primaryButton, secondaryButton } from "../kit";
import type { Entry } from "../records/types";
import { newEntryPath } from "../screenPaths/accounting";
import { AccountingPage } from "./AccountingPage";
import { DescriptionLines } from "./DescriptionLines";
import { entryAmount } from "./entryAmount";
import { useJournalAddressFilters } from "./journalAddress";
import { JournalEntryDetail } from "./JournalEntryDetail";
import { formatUnitAmount, journalInitialSort, journalSortAccessors } from "./journalList";
import { JournalSearchBar } from "./JournalSearchBar";
import { SortableHeader } from "./SortableHeader";
import { useSortState } from "./sortState";
import type { ScaleOf } from "./scale";
import { useJournalPaging } from "./useJournalPaging";
import { noCounts, useJournalSearch } from "./useJournalSearch";

/** Set by a screen that links here to come back to it. */
interface BackLink {
  to: string;
  label: string;
}

const COLUMNS = 5;
const noEntries: readonly Entry[] = [];
const entryKey = (entry: Entry) => entry.id;

export function JournalPage() {
  const t = useText();
  const locale = useFormatLocale();
  const [params] = useSearchParams();
  const back = (useLocation().state as { back?: BackLink } | null)?.back;
  const entryToOpen = params.get("open") ?? undefined;
  const kept = useJournalAddressFilters();
  const search = useJournalSearch("", entryToOpen, kept);
  const { scaleOf } = search;
  const { sort, toggle, apply } = useSortState(journalInitialSort);
  const [openId, setOpenId] = useState(entryToOpen);

  // The counts sort only their own column: their answer, coming after the list, sorts nothing again.
  const sortCounts = sort.key === "files" ? search.counts : noCounts;
  const accessors = useMemo(() => journalSortAccessors(search.currency, sortCounts), [search.currency, sortCounts]);
  // The search answers the entries newest first, as the initial sort orders them: only another sort sorts again.
  const initialOrder = sort.key === journalInitialSort.key && sort.dir === journalInitialSort.dir;
  const rows = useMemo(
    () => (search.matching && !initialOrder ? apply(search.matching, accessors) : search.matching),
    [search.matching, initialOrder, apply, accessors],
  );

  const { limit, showMore, reveal } = useJournalPaging(rows, entryToOpen);
  const shown = useMemo(() => rows?.slice(0, limit) ?? noEntries, [rows, limit]);
  const openIndex = useMemo(() => shown.findIndex((entry) => entry.id === openId), [shown, openId]);
  const entries = search.entries.data ?? noEntries;
  const toggleOpen = useCallback((id: string) => setOpenId((current) => (current === id ? undefined : id)), []);

  const actions = (
    <>
      {back && (
        <Link to={back.to} className={`${secondaryButton} inline-flex items-center gap-1`}>
          <ArrowLeft size={14} aria-hidden />
          {back.label}
        </Link>
      )}
      <Link to={newEntryPath()} className={primaryButton}>
        {t("accounting.manualEntry.new")}
      </Link>
    </>
  );

  const header = (column: string, label: string, right = false) => (
    <SortableHeader label={label} title={label} column={column} sort={sort} onSort={toggle} right={right} />
  );

  return (
    <AccountingPage title={t("accounting.journal.title")} actions={actions}>
      <JournalSearchBar search={search} autoFocus />
      {search.error !== undefined ? (
        <p className="text-red-700">{errorText(search.error, t)}</p>
      ) : rows === undefined || scaleOf === undefined ? (
        <p>{t("common.loading")}</p>
      ) : rows.length === 0 ? (
        <p>{t("common.empty")}</p>
      ) : (
        <>
          <table className="w-full text-left text-sm">
            <thead className="text-slate-500">
              <tr>
                {header("date", t("accounting.journal.date"))}
                {header("number", t("accounting.journal.number"))}
                {header("description", t("accounting.journal.description"))}
                {header("amount", t("accounting.journal.amount"), true)}
                <SortableHeader
                  label={<Paperclip size={14} aria-hidden />}
                  title={t("accounting.journal.files")}
                  column="files"
                  sort={sort}
                  onSort={toggle}
                  right
                />
              </tr>
            </thead>
            <WindowedGroups rows={shown} rowKey={entryKey} columns={COLUMNS} reveal={reveal} keep={openIndex}>
              {(entry) => (
                <JournalGroup
                  key={entry.id}
                  entry={entry}
                  files={search.counts.get(entry.id) ?? 0}
                  open={entry.id === openId}
                  currency={search.currency}
                  scaleOf={scaleOf}
                  locale={locale}
                  onToggle={toggleOpen}
                  entries={entries}
                  onFilesChanged={search.attachments.reload}
                  onBooked={search.entries.reload}
                />
              )}
            </WindowedGroups>
          </table>
          {rows.length > limit && (
            <button type="button" className={`${secondaryButton} self-start`} onClick={showMore}>
              {t("accounting.journal.more", {}, rows.length - limit)}
            </button>
          )}
        </>
      )}
    </AccountingPage>
  );
}

interface JournalGroupProps {
  entry: Entry;
  files: number;
  open: boolean;
  currency: string;
  scaleOf: ScaleOf;
  locale: string;
  onToggle: (id: string) => void;
  /** Every entry of the journal, for the open entry's reversal notes. */
  entries: readonly Entry[];
  onFilesChanged: () => void;
  onBooked: () => void;
}

/**
 * One entry's row, and its detail below it when open; drawn again only when what it shows
 * changes, not for every answer that comes in.
 */
const JournalGroup = memo(function JournalGroup({
  entry,
  files,
  open,
  currency,
  scaleOf,
  locale,
  onToggle,
  entries,
  onFilesChanged,
  onBooked,
}: JournalGroupProps) {
  const { amount, unit } = entryAmount(entry, currency);
  return (
    <tbody>
      <tr
        id={`entry-${entry.id}`}
        data-testid="journal-row"
        className={`cursor-pointer border-t border-slate-100 align-top *:py-1.5 hover:bg-slate-50 ${open ? "bg-sky-50" : ""}`}
        onClick={() => onToggle(entry.id)}
      >
        <td className="whitespace-nowrap pr-3">{formatDate(entry.date, locale)}</td>
        <td className="whitespace-nowrap pr-3">{entry.number}</td>
        <td className="pr-3">
          <DescriptionLines text={entry.description} />
        </td>
        <td className="whitespace-nowrap text-right tabular-nums">{formatUnitAmount(amount, unit, scaleOf, locale)}</td>
        <td className="whitespace-nowrap text-right text-slate-500">
          {files > 0 && (
            <span className="inline-flex items-center gap-0.5">
              <Paperclip size={12} aria-hidden />
              {files}
            </span>
          )}
        </td>
      </tr>
      {open && (
        <tr>
          <td colSpan={COLUMNS} className="border-t border-slate-100 bg-slate-50 p-3">
            <JournalEntryDetail
              entry={entry}
              entries={entries}
              loc={locale}
              scaleOf={scaleOf}
              onFilesChanged={onFilesChanged}
              onBooked={onBooked}
            />
          </td>
        </tr>
      )}
    </tbody>
  );
});
