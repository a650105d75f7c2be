// The journal's entries narrowed by fiscal year, supporting files and the search words, newest
// first. Everything runs in memory over the whole journal on every change of a filter.
import { useEffect, useMemo, useState } from "react";
import { useMe } from "../core/session";
import { useApiGet, type ApiGet } from "../core/useApiGet";
import { accountingCurrency } from "../records/helpers";
import { accountsPaths, attachmentsPath, entriesPaths, fiscalYearsPaths } from "../records/paths";
import type { Account, Attachment, DateString, Entry, FiscalYear } from "../records/types";
import { entryMatchesQuery, parseJournalQuery, type JournalMatchContext } from "./journalSearch";
import { useScaleOf, type ScaleOf } from "./scale";
import { today } from "../core/dates";

/** Empty for all years, a fiscal year's start, or "outside" for entries dated in no year. */
export type YearFilter = string;
export const OUTSIDE_YEARS: YearFilter = "outside";

export type FilesFilter = "all" | "with" | "without";

/**
 * The year the journal starts on: all years with an initial query or without fiscal years, else
 * the year holding the day, else the last year. The day of an entry to open that lies in no year
 * starts on the entries outside the years, so that the entry is in the list.
 */
export function initialYearFilter(
  years: readonly FiscalYear[],
  initialQuery: string,
  day: DateString,
  ofEntryToOpen = false,
): YearFilter {
  if (initialQuery !== "" || years.length === 0) return "";
  const holding = years.find((year) => year.start <= day && day <= year.end);
  if (holding) return holding.start;
  if (ofEntryToOpen) return OUTSIDE_YEARS;
  return years.reduce((last, year) => (year.start > last.start ? year : last)).start;
}

/** A chosen year filter that still names something of these years; else none (the starting rule decides). */
export function knownYearFilter(chosen: YearFilter | undefined, years: readonly FiscalYear[]): YearFilter | undefined {
  if (chosen === "") return chosen;
  if (chosen === OUTSIDE_YEARS) return years.length > 0 ? chosen : undefined;
  return years.some((year) => year.start === chosen) ? chosen : undefined;
}

function inYearFilter(date: DateString, year: YearFilter, years: readonly FiscalYear[]): boolean {
  if (year === "") return true;
  if (year === OUTSIDE_YEARS) return !years.some((candidate) => candidate.start <= date && date <= candidate.end);
  const chosen = years.find((candidate) => candidate.start === year);
  return chosen !== undefined && chosen.start <= date && date <= chosen.end;
}

function inFilesFilter(count: number, files: FilesFilter): boolean {
  return files === "all" || (files === "with" ? count > 0 : count === 0);
}

export interface JournalFilters {
  year: YearFilter;
  years: readonly FiscalYear[];
  files: FilesFilter;
  counts: ReadonlyMap<string, number>;
  query: string;
  context: JournalMatchContext;
}

/** The entries that pass every filter, by date and then number, newest first. */
export function filterJournal(entries: readonly Entry[], filters: JournalFilters): Entry[] {
  const words = parseJournalQuery(filters.query);
  return entries
    .filter(
      (entry) =>
        inYearFilter(entry.date, filters.year, filters.years) &&
        inFilesFilter(filters.counts.get(entry.id) ?? 0, filters.files) &&
        entryMatchesQuery(entry, words, filters.context),
    )
    .sort((a, b) => (a.date === b.date ? b.number - a.number : a.date < b.date ? 1 : -1));
}

export function attachmentCounts(attachments: readonly Attachment[]): Map<string, number> {
  const counts = new Map<string, number>();
  for (const attachment of attachments) counts.set(attachment.entryId, (counts.get(attachment.entryId) ?? 0) + 1);
  return counts;
}

/** Names of the live chart's accounts: the search and the entry detail leave archived ones unnamed. */
export function useLiveAccountNames(): { nameOf: (number: string) => string | undefined; error: unknown } {
  const accounts = useApiGet<Account[]>(accountsPaths.list());
  const nameOf = useMemo(() => {
    const names = new Map((accounts.data ?? []).map((account) => [account.number, account.name]));
    return (number: string) => names.get(number);
  }, [accounts.data]);
  return { nameOf, error: accounts.error };
}

const noNames = (): string | undefined => undefined;
/** No entry has files: what the counts are read as where they play no part. */
export const noCounts: ReadonlyMap<string, number> = new Map();

export interface JournalSearch {
  entries: ApiGet<Entry[]>;
  attachments: ApiGet<Attachment[]>;
  years: ApiGet<FiscalYear[]>;
  counts: ReadonlyMap<string, number>;
  /** Undefined until the entries and the decimals are loaded and the year filter is decided. */
  matching: Entry[] | undefined;
  /** The first failure of the loads, if any. */
  error: unknown;
  nameOf: (number: string) => string | undefined;
  currency: string;
  /** Absent until the currencies and units are loaded. */
  scaleOf: ScaleOf | undefined;
  query: string;
  setQuery: (query: string) => void;
  year: YearFilter;
  setYear: (year: YearFilter) => void;
  files: FilesFilter;
  setFiles: (files: FilesFilter) => void;
}

/** The filters as the user set them, wherever the screen keeps them. */
export interface JournalFilterState {
  query: string;
  setQuery: (query: string) => void;
  /** Undefined until the user chooses: the starting rule decides. */
  year: YearFilter | undefined;
  setYear: (year: YearFilter) => void;
  files: FilesFilter;
  setFiles: (files: FilesFilter) => void;
}

/** Filters that live as long as the screen that shows them. */
function useOwnJournalFilters(initialQuery: string): JournalFilterState {
  const [query, setQuery] = useState(initialQuery);
  const [year, setYear] = useState<YearFilter>();
  const [files, setFiles] = useState<FilesFilter>("all");
  return { query, setQuery, year, setYear, files, setFiles };
}

/**
 * The journal narrowed by the filters of `kept`, or by filters of its own starting on
 * `initialQuery`. A year kept from before wins over the starting rule, except that an entry to
 * open starts on its own year.
 */
export function useJournalSearch(initialQuery = "", entryToOpen?: string, kept?: JournalFilterState): JournalSearch {
  const me = useMe();
  const currency = me ? accountingCurrency(me.tenant) : "CHF";
  // Asked in this order, which is the order they go out in when the four slots are taken: the
  // entries first (the longest answer), then what the list needs before it shows, and last the
  // account names, which only the search words use.
  const entries = useApiGet<Entry[]>(entriesPaths.list());
  const attachments = useApiGet<Attachment[]>(attachmentsPath());
  const years = useApiGet<FiscalYear[]>(fiscalYearsPaths.list());
  const { scaleOf, error: scaleError } = useScaleOf();
  const accounts = useLiveAccountNames();
  const own = useOwnJournalFilters(initialQuery);
  const filters = kept ?? own;
  const { query, files, setQuery, setFiles } = filters;

  // Decided once: later reloads of the years or entries never move the user's choice.
  const [start, setStart] = useState<{ year: YearFilter; ofEntry: boolean }>();
  const [chosenHere, setChosenHere] = useState(false);
  const waitingForEntry = entryToOpen !== undefined && entries.data === undefined;
  useEffect(() => {
    if (start !== undefined || years.data === undefined || waitingForEntry) return;
    const opened = entryToOpen === undefined ? undefined : entries.data?.find((entry) => entry.id === entryToOpen);
    setStart({
      year: initialYearFilter(years.data, initialQuery, opened?.date ?? today(), opened !== undefined),
      ofEntry: opened !== undefined,
    });
  }, [start, years.data, waitingForEntry, entryToOpen, entries.data, initialQuery]);
  const chosen = knownYearFilter(filters.year, years.data ?? []);
  const year =
    start === undefined ? undefined : chosen === undefined || (start.ofEntry && !chosenHere) ? start.year : chosen;
  const setYear = (next: YearFilter) => {
    setChosenHere(true);
    filters.setYear(next);
  };

  const { nameOf } = accounts;
  const counts = useMemo(() => attachmentCounts(attachments.data ?? []), [attachments.data]);

  // The names and the counts filter only when a search word or the files filter asks for them, so
  // that their answers, coming after the list, do not filter the whole journal again.
  const namesUsed = parseJournalQuery(query).length > 0 ? nameOf : noNames;
  const countsUsed = files === "all" ? noCounts : counts;
  const matching = useMemo(() => {
    if (entries.data === undefined || year === undefined || scaleOf === undefined) return undefined;
    return filterJournal(entries.data, {
      year,
      years: years.data ?? [],
      files,
      counts: countsUsed,
      query,
      context: { accountName: namesUsed, scaleOf, currency },
    });
  }, [entries.data, year, years.data, files, countsUsed, query, namesUsed, scaleOf, currency]);

  const error = [entries, years, attachments, accounts].find((load) => load.error !== undefined)?.error ?? scaleError;
  return {
    entries,
    attachments,
    years,
    counts,
    matching,
    error,
    nameOf,
    currency,
    scaleOf,
    query,
    setQuery,
    year: year ?? "",
    setYear,
    files,
    setFiles,
  };
}
