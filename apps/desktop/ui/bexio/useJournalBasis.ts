// What the journal and files steps both stand on: the chart (live and archived), the books'
// entries, the scales and the accounting currency; and the journal built from bexio's connection
// or, once the books hold entries from bexio's export, from the chosen export.
import { useMemo } from "react";
import { useMe } from "../core/session";
import { keptUntilSignOut } from "../base/signOut";
import { useApiGet } from "../core/useApiGet";
import { useLanguage, useText } from "../i18n";
import { accountsPaths, entriesPaths } from "../records/paths";
import { accountingCurrency } from "../records/helpers";
import type { Account, Entry } from "../records/types";
import type { BexioData } from "./bexioRead";
import { apiJournalEntries, bexioReferenceTexts } from "./bexioJournal";
import { bexioImportStore } from "./importStore";
import { hasSheetImport, type ImportScaleOf, type JournalImportResult } from "./journalEntries";
import { parseJournalSheet } from "./journalSheet";
import { useImportScales } from "./useImportScales";

export interface JournalBasis {
  accounts?: Account[];
  entries?: Entry[];
  scaleOf: ImportScaleOf;
  scalesKey: string;
  currency: string;
  /** Every list is in. */
  loaded: boolean;
  error: unknown;
  sheetMode: boolean;
  sheet?: string[][];
  reloadEntries: () => void;
}

export function useJournalBasis(): JournalBasis {
  const me = useMe();
  const live = useApiGet<Account[]>(accountsPaths.list());
  const archived = useApiGet<Account[]>(accountsPaths.list({ deleted: true }));
  // Read again whenever a step opens, alike as long as nothing was booked: one parse of thousands of entries.
  const books = useApiGet<Entry[]>(entriesPaths.list(), { sameWhenAlike: true });
  const scales = useImportScales();
  const sheet = bexioImportStore((state) => state.sheet);
  const accounts = useMemo(
    () => (live.data && archived.data ? [...live.data, ...archived.data] : undefined),
    [live.data, archived.data],
  );
  const loaded = accounts !== undefined && books.data !== undefined && scales.ready;
  return {
    accounts,
    entries: books.data,
    scaleOf: scales.scaleOf,
    scalesKey: scales.key,
    currency: accountingCurrency(me?.tenant ?? {}),
    loaded,
    error: [live.error, archived.error, books.error, scales.error].find((error) => error !== undefined),
    sheetMode: books.data !== undefined && hasSheetImport(books.data),
    sheet,
    reloadEntries: books.reload,
  };
}

// The journals built last, while the user stays signed in: a step opened again, or the other step,
// takes one whose inputs are alike rather than building tens of thousands of lines anew.
const KEPT_JOURNALS = 3;
let keptJournals: { inputs: readonly unknown[]; result: JournalImportResult | undefined }[] = [];
keptUntilSignOut({ forget: () => (keptJournals = []) });

const alike = (a: readonly unknown[], b: readonly unknown[]) =>
  a.length === b.length && a.every((value, index) => value === b[index]);

function keptJournal(
  inputs: readonly unknown[],
  build: () => JournalImportResult | undefined,
): JournalImportResult | undefined {
  const kept = keptJournals.find((journal) => alike(journal.inputs, inputs));
  if (kept) return kept.result;
  const result = build();
  keptJournals = [{ inputs, result }, ...keptJournals].slice(0, KEPT_JOURNALS);
  return result;
}

/** The journal to book: from the chosen export in sheet mode (nothing until one is chosen), else from the connection. */
export function useJournalResult(
  basis: JournalBasis,
  read: BexioData,
  openingLabel: string,
  exchangeAccounts?: ReadonlySet<string>,
): JournalImportResult | undefined {
  const t = useText();
  const language = useLanguage();
  const texts = useMemo(() => bexioReferenceTexts(t), [t]);
  const { accounts, scaleOf, scalesKey, currency, loaded, sheetMode, sheet } = basis;
  const chartKey = useMemo(() => JSON.stringify(accounts ?? []), [accounts]);
  return useMemo(() => {
    if (!loaded || !accounts) return undefined;
    const exchange = exchangeAccounts ? [...exchangeAccounts].sort().join(" ") : undefined;
    const inputs = [read, sheetMode, sheet, chartKey, scalesKey, currency, language, openingLabel, exchange];
    return keptJournal(inputs, () => {
      if (sheetMode) return sheet ? parseJournalSheet(sheet, accounts, scaleOf, currency, exchangeAccounts) : undefined;
      return apiJournalEntries(read, accounts, scaleOf, currency, texts, openingLabel, exchangeAccounts);
    });
  }, [
    loaded,
    accounts,
    chartKey,
    scaleOf,
    scalesKey,
    currency,
    language,
    sheetMode,
    sheet,
    read,
    texts,
    openingLabel,
    exchangeAccounts,
  ]);
}

/** The sources of the books' entries, to tell what is booked already. */
export const bookedSources = (entries: readonly Entry[] | undefined) =>
  new Set((entries ?? []).flatMap((entry) => (entry.source ? [entry.source] : [])));
