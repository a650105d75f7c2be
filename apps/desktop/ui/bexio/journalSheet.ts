// The rows of bexio's journal export workbook as journal rows. bexio titles the columns in the
// user's language: French and German exports are read alike.
import type { Account } from "../records/types";
import { buildJournalEntries, type ImportScaleOf, type JournalImportResult, type JournalRow } from "./journalEntries";

type SheetField =
  "id" | "date" | "reference" | "debit" | "credit" | "description" | "amount" | "currency" | "baseAmount";

interface SheetColumn {
  field: SheetField;
  french: string;
  german: string;
  required: boolean;
}

export const journalSheetColumns: readonly SheetColumn[] = [
  { field: "id", french: "ID", german: "Id", required: true },
  { field: "date", french: "Date", german: "Datum", required: true },
  { field: "reference", french: "Référence", german: "Referenz", required: true },
  { field: "debit", french: "Débit", german: "Soll", required: true },
  { field: "credit", french: "Crédit", german: "Haben", required: true },
  { field: "description", french: "Description", german: "Beschreibung", required: false },
  { field: "amount", french: "Montant", german: "Betrag", required: true },
  { field: "currency", french: "Monnaie d'écriture", german: "Buchungswährung", required: false },
  { field: "baseAmount", french: "Montant dans la monnaie de base", german: "Betrag in Basiswährung", required: false },
];

/** Titles compare in one composition, with typographic apostrophes as plain ones, letter case aside. */
const titleKey = (title: string) => title.normalize("NFC").replace(/[’‘]/g, "'").trim().toLowerCase();

const SHEET_PREFIX = "import:bexio:";

function columnIndexes(titles: readonly string[]): { indexes: Map<SheetField, number>; german: boolean } {
  const keys = titles.map(titleKey);
  const indexes = new Map<SheetField, number>();
  let german = false;
  for (const column of journalSheetColumns) {
    const french = keys.indexOf(titleKey(column.french));
    const inGerman = keys.indexOf(titleKey(column.german));
    if (french >= 0) indexes.set(column.field, french);
    else if (inGerman >= 0) {
      indexes.set(column.field, inGerman);
      german = true;
    }
  }
  return { indexes, german };
}

export function parseJournalSheet(
  rows: readonly (readonly string[])[],
  accounts: readonly Account[],
  scaleOf: ImportScaleOf,
  currency: string,
  exchangeAccounts?: ReadonlySet<string>,
): JournalImportResult {
  const { indexes, german } = columnIndexes(rows[0] ?? []);
  const missing = journalSheetColumns.filter((column) => column.required && !indexes.has(column.field));
  if (missing.length > 0) {
    const problems = missing.map((column) => ({
      code: "columnMissing" as const,
      value: german ? column.german : column.french,
    }));
    return { entries: [], zeroRows: [], rowCount: 0, problems };
  }
  const cell = (row: readonly string[], field: SheetField) => {
    const index = indexes.get(field);
    return index === undefined ? "" : (row[index] ?? "").trim();
  };
  const journalRows: JournalRow[] = [];
  rows.slice(1).forEach((row, index) => {
    if (row.every((text) => text.trim() === "")) return;
    journalRows.push({
      line: index + 2,
      id: cell(row, "id"),
      date: cell(row, "date"),
      reference: cell(row, "reference"),
      debit: cell(row, "debit"),
      credit: cell(row, "credit"),
      description: cell(row, "description"),
      amount: cell(row, "amount"),
      currency: cell(row, "currency"),
      baseAmount: cell(row, "baseAmount"),
    });
  });
  const result = buildJournalEntries(journalRows, accounts, scaleOf, currency, {
    prefix: SHEET_PREFIX,
    rounding: false,
    exchangeAccounts,
  });
  return result.problems.length > 0 ? { ...result, rowCount: rows.length - 1 } : result;
}
