// What the journal and files steps both stand on: the chart (live and archived), the books'
// entries, the scales and the accounting currency; and the journal built from bexio's connection
// or, once the books hold entries from bexio's export, from the chosen export.
import { useMemo } from "react";
import { useMe } from "../core/session";
import { useApiGet } from "../core/useApiGet";
import { useText } from "../i18n";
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
  const books = useApiGet<Entry[]>(entriesPaths.list());
  const scales = useImportScales();
  const sheet = bexioImportStore((state) => state.sheet);
  const accounts = useMemo(() => (live.data && archived.data ? [...live.data, ...archived.data] : undefined), [live.data, archived.data]);
  const loaded = accounts !== undefined && books.data !== undefined && scales.ready;
  return {
    accounts,
    entries: books.data,
    scaleOf: scales.scaleOf,
    currency: accountingCurrency(me?.tenant ?? {}),
    loaded,
    error: [live.error, archived.error, books.error, scales.error].find((error) => error !== undefined),
    sheetMode: books.data !== undefined && hasSheetImport(books.data),
    sheet,
    reloadEntries: books.reload,
  };
}

/** The journal to book: from the chosen export in sheet mode (nothing until one is chosen), else from the connection. */
export function useJournalResult(basis: JournalBasis, read: BexioData, openingLabel: string, exchangeAccounts?: ReadonlySet<string>): JournalImportResult | undefined {
  const t = useText();
  const texts = useMemo(() => bexioReferenceTexts(t), [t]);
  const { accounts, scaleOf, currency, loaded, sheetMode, sheet } = basis;
  return useMemo(() => {
    if (!loaded || !accounts) return undefined;
    if (sheetMode) return sheet ? parseJournalSheet(sheet, accounts, scaleOf, currency, exchangeAccounts) : undefined;
    return apiJournalEntries(read, accounts, scaleOf, currency, texts, openingLabel, exchangeAccounts);
  }, [loaded, accounts, scaleOf, currency, sheetMode, sheet, read, texts, openingLabel, exchangeAccounts]);
}

/** The sources of the books' entries, to tell what is booked already. */
export const bookedSources = (entries: readonly Entry[] | undefined) => new Set((entries ?? []).flatMap((entry) => (entry.source ? [entry.source] : [])));
