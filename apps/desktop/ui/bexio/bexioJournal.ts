// The journal as the bexio connection read it, as journal rows: each line with its accounts'
// numbers, its currency's code and the bexio document it belongs to.
import type { Translate } from "../i18n";
import type { Account } from "../records/types";
import type { BexioData, BexioRecord } from "./bexioRead";
import { buildJournalEntries, type ImportScaleOf, type JournalImportResult, type JournalRow } from "./journalEntries";

export interface ReferenceTexts {
  invoice: (nr: string) => string;
  creditNote: (nr: string) => string;
  bill: string;
  payment: string;
  manual: (nr: string) => string;
  bank: (nr: string) => string;
  opening: string;
}

const NR_MARK = "\u0000";

/**
 * A text with a document's number in it, translated once and the number put in per line: a
 * journal asks it for each of its tens of thousands of lines, and each translation costs.
 */
function withNumber(t: Translate, key: string): (nr: string) => string {
  const parts = t(key, { nr: NR_MARK }).split(NR_MARK);
  return (nr) => parts.join(nr);
}

export function bexioReferenceTexts(t: Translate): ReferenceTexts {
  return {
    invoice: withNumber(t, "bexioImport.reference.invoice"),
    creditNote: withNumber(t, "bexioImport.reference.creditNote"),
    bill: t("bexioImport.reference.bill"),
    payment: t("bexioImport.reference.payment"),
    manual: withNumber(t, "bexioImport.reference.manual"),
    bank: withNumber(t, "bexioImport.reference.bank"),
    opening: t("bexioImport.reference.opening"),
  };
}

const text = (value: unknown) => (value === undefined || value === null ? "" : String(value));

const byId = (records: readonly BexioRecord[]) => new Map(records.map((record) => [text(record.id), record]));

/** The manual entry of each journal line id, from the lines that each manual entry lists. */
function manualEntryOfLine(manualEntries: readonly BexioRecord[]): Map<string, BexioRecord> {
  const found = new Map<string, BexioRecord>();
  for (const manual of manualEntries) {
    const lines = Array.isArray(manual.entries) ? (manual.entries as BexioRecord[]) : [];
    for (const line of lines) found.set(text(line.id), manual);
  }
  return found;
}

function documentOf(
  line: BexioRecord,
  invoices: Map<string, BexioRecord>,
  manuals: Map<string, BexioRecord>,
  texts: ReferenceTexts,
): { group: string; reference: string } {
  const refId = text(line.ref_id);
  switch (line.ref_class) {
    case "KbInvoice":
      return { group: `invoice:${refId}`, reference: texts.invoice(text(invoices.get(refId)?.document_nr) || refId) };
    case "KbCreditVoucher":
      return { group: `creditNote:${refId}`, reference: texts.creditNote(refId) };
    case "KbBill":
      return { group: `bill:${refId}`, reference: texts.bill };
    case "KbClientAccountEntry":
      return { group: `payment:${refId}`, reference: texts.payment };
    case null:
    case undefined: {
      const manual = manuals.get(text(line.id));
      if (!manual) return { group: `row:${text(line.id)}`, reference: "" };
      const nr = text(manual.reference_nr).trim() || text(manual.id);
      return {
        group: `entry:${text(manual.id)}`,
        reference: manual.type === "banking_transaction" ? texts.bank(nr) : texts.manual(nr),
      };
    }
    default:
      return { group: `${text(line.ref_class)}:${refId}`, reference: "" };
  }
}

/** bexio's journal lines, by id, as journal rows. */
export function bexioJournalRows(data: BexioData, texts: ReferenceTexts): JournalRow[] {
  const accounts = byId(data.accounts);
  const currencies = byId(data.currencies);
  const invoices = byId(data.invoices);
  const manuals = manualEntryOfLine(data.manualEntries);
  const accountCell = (id: unknown) => text(accounts.get(text(id))?.account_no) || `#${text(id)}`;
  const lines = [...data.journal].sort((a, b) => Number(a.id) - Number(b.id));
  // A loop without spreads: tens of thousands of lines, each run of it costs in the web view.
  const rows: JournalRow[] = [];
  for (const line of lines) {
    const { group, reference } = documentOf(line, invoices, manuals, texts);
    rows.push({
      line: rows.length + 1,
      id: text(line.id),
      date: text(line.date).slice(0, 10),
      debit: accountCell(line.debit_account_id),
      credit: accountCell(line.credit_account_id),
      description: text(line.description).trim(),
      amount: text(line.amount),
      currency: text(currencies.get(text(line.currency_id))?.name),
      group,
      reference,
    });
  }
  return rows;
}

export const API_SOURCE_PREFIX = "import:bexio:api:";

/** The entries of the journal read through the connection; bexio's own amounts are rounded to the currency. */
export function apiJournalEntries(
  data: BexioData,
  accounts: readonly Account[],
  scaleOf: ImportScaleOf,
  currency: string,
  texts: ReferenceTexts,
  openingLabel: string,
  exchangeAccounts?: ReadonlySet<string>,
): JournalImportResult {
  return buildJournalEntries(bexioJournalRows(data, texts), accounts, scaleOf, currency, {
    prefix: API_SOURCE_PREFIX,
    openingLabel,
    rounding: true,
    exchangeAccounts,
  });
}
