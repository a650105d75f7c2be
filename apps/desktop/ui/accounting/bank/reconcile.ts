// The matching rules of the reconciliation: which entries may stand for a bank transaction, which
// pairs are obvious, which account a party was booked on last time, and the entry booked from a
// transaction.
import { openAmount, paidAmount } from "../../records/receivables";
import { BANK_SOURCE_PREFIX, bankSource } from "../../records/helpers";
import type { BankMatch, BankStatement, BankTransaction, Entry, Invoice, Payment } from "../../records/types";
import { invoiceOfReference, isCollectiveCredit } from "./collectiveCredit";
import { withoutOwnParties } from "./counterparty";
import { transactionState, type BooksIndex, type TransactionState } from "./transactionState";

/** Days between a transaction and an entry that may stand for it. */
export const matchWindowDays = 7;
export const reconcilePageSize = 200;
/** Candidates shown per transaction, and joint candidates per selection. */
export const candidatesShown = 3;

const DAY_MS = 86_400_000;
const DESCRIPTION_MAX = 200;

/** Entries booked from a bank transaction or matched already: never a candidate. */
export function reservedEntryIds(entries: readonly Entry[], matches: readonly BankMatch[]): Set<string> {
  const booked = entries.filter((entry) => entry.source?.startsWith(BANK_SOURCE_PREFIX)).map((entry) => entry.id);
  return new Set([...booked, ...matches.map((match) => match.entryId)]);
}

/** How much the entry moves the account in the unit: debit minus credit. */
export function bankMovement(entry: Entry, account: string, unit: string, accountingCurrency: string): number {
  return entry.postings
    .filter((posting) => posting.account === account && (posting.unit ?? accountingCurrency) === unit)
    .reduce((sum, posting) => sum + (posting.debit ?? 0) - (posting.credit ?? 0), 0);
}

export function daysApart(a: string, b: string): number {
  return Math.abs(Date.parse(`${a}T00:00:00Z`) - Date.parse(`${b}T00:00:00Z`)) / DAY_MS;
}

/** The bank's ledger account in the link's currency. */
export interface BankLedger {
  account: string;
  unit: string;
  accountingCurrency: string;
}

interface Scored {
  entry: Entry;
  distance: number;
}

const compareText = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

function nearestFirst(scored: Scored[]): Entry[] {
  return scored
    .filter((item) => item.distance <= matchWindowDays)
    .sort((a, b) => a.distance - b.distance || compareText(a.entry.id, b.entry.id))
    .map((item) => item.entry);
}

/** The entries that move the bank's account, by how much they move it: one read of the books serves every row's candidates. */
export type BankMovements = ReadonlyMap<number, readonly Entry[]>;

export function bankMovements(ledger: BankLedger, entries: readonly Entry[]): BankMovements {
  const byAmount = new Map<number, Entry[]>();
  for (const entry of entries) {
    const amount = bankMovement(entry, ledger.account, ledger.unit, ledger.accountingCurrency);
    if (amount === 0) continue;
    const same = byAmount.get(amount);
    if (same) same.push(entry);
    else byAmount.set(amount, [entry]);
  }
  return byAmount;
}

function movingBy(amount: number, movements: BankMovements, reserved: ReadonlySet<string>): Entry[] {
  return (movements.get(amount) ?? []).filter((entry) => !reserved.has(entry.id));
}

const transactionDays = (transaction: BankTransaction) =>
  [transaction.bookingDate, transaction.valueDate].filter((day): day is string => !!day);

/** Entries moving the bank's account by the amount within a week of the booking or value date, nearest first. */
export function matchCandidates(
  transaction: BankTransaction,
  movements: BankMovements,
  reserved: ReadonlySet<string>,
): Entry[] {
  const days = transactionDays(transaction);
  if (days.length === 0) return [];
  const scored = movingBy(transaction.amount, movements, reserved).map((entry) => ({
    entry,
    distance: Math.min(...days.map((day) => daysApart(day, entry.date))),
  }));
  return nearestFirst(scored);
}

/** Entries moving the bank's account by the selection's total within a week of its nearest booking date. */
export function jointCandidates(
  transactions: readonly BankTransaction[],
  movements: BankMovements,
  reserved: ReadonlySet<string>,
): Entry[] {
  const days = transactions.map((transaction) => transaction.bookingDate).filter((day): day is string => !!day);
  if (days.length === 0) return [];
  const total = transactions.reduce((sum, transaction) => sum + transaction.amount, 0);
  const scored = movingBy(total, movements, reserved).map((entry) => ({
    entry,
    distance: Math.min(...days.map((day) => daysApart(day, entry.date))),
  }));
  return nearestFirst(scored);
}

export interface ObviousMatch {
  transaction: BankTransaction;
  entry: Entry;
}

/** A single candidate dated on the transaction's own day that no other open transaction could take. */
export function obviousMatches(
  open: readonly BankTransaction[],
  candidatesOf: ReadonlyMap<BankTransaction, readonly Entry[]>,
): ObviousMatch[] {
  const wanted = new Map<string, number>();
  for (const transaction of open) {
    for (const entry of candidatesOf.get(transaction) ?? []) wanted.set(entry.id, (wanted.get(entry.id) ?? 0) + 1);
  }
  return open.flatMap((transaction) => {
    const candidates = candidatesOf.get(transaction) ?? [];
    if (candidates.length !== 1) return [];
    const [entry] = candidates;
    const sameDay = entry.date === transaction.bookingDate || entry.date === transaction.valueDate;
    return sameDay && wanted.get(entry.id) === 1 ? [{ transaction, entry }] : [];
  });
}

/** A reconciled transaction with the entry booked from it or matched with it. */
export interface ReconciledPair {
  transaction: BankTransaction;
  entry: Entry;
}

const partyDetail = (transaction: BankTransaction) =>
  transaction.details?.find((detail) => detail.partyIban || detail.party);

/** The one other account the latest booking of the same party used; a split booking is passed over. */
export function suggestCounterAccount(
  transaction: BankTransaction,
  bankAccount: string,
  history: readonly ReconciledPair[],
): string | undefined {
  const reference = partyDetail(transaction);
  if (!reference) return undefined;
  const sameParty = (other: BankTransaction) =>
    (other.details ?? []).some((detail) =>
      reference.partyIban
        ? detail.partyIban === reference.partyIban
        : !!detail.party && detail.party.toLowerCase() === reference.party?.toLowerCase(),
    );
  const latestFirst = [...history].sort((a, b) =>
    compareText(b.transaction.bookingDate ?? "", a.transaction.bookingDate ?? ""),
  );
  for (const pair of latestFirst) {
    if (pair.transaction === transaction || !sameParty(pair.transaction)) continue;
    const others = new Set(
      pair.entry.postings.map((posting) => posting.account).filter((account) => account !== bankAccount),
    );
    if (others.size === 1) return [...others][0];
  }
  return undefined;
}

/** The party and message of the first detail, else the bank's text. */
export function transactionDescription(transaction: BankTransaction): string {
  const first = transaction.details?.[0];
  const parts = [first?.party, first?.message ?? transaction.info].filter((part): part is string => !!part);
  return parts.join(" · ").slice(0, DESCRIPTION_MAX);
}

export interface CounterLine {
  account: string;
  /** Minor units above zero. */
  amount: number;
}

/** The bank line against the counter lines, on the side the money moved, in the link's currency. */
export function bankEntry(
  iban: string,
  transaction: BankTransaction,
  ledger: BankLedger,
  lines: readonly CounterLine[],
  description: string,
) {
  const unit = ledger.unit === ledger.accountingCurrency ? {} : { unit: ledger.unit };
  const moneyIn = transaction.amount > 0;
  const side = (amount: number, debit: boolean) => ({ debit: debit ? amount : 0, credit: debit ? 0 : amount });
  return {
    date: transaction.bookingDate,
    description,
    source: bankSource(iban, transaction.id),
    postings: [
      { account: ledger.account, ...side(Math.abs(transaction.amount), moneyIn), ...unit },
      ...lines.map((line) => ({ account: line.account, ...side(line.amount, !moneyIn), ...unit })),
    ],
  };
}

export interface ReconcileRow {
  tx: BankTransaction;
  statement: BankStatement;
  state: TransactionState;
}

/** The IBAN's transactions, the newest statement's last one first, each with where it stands and its other parties only. */
export function reconcileRows(
  iban: string,
  statements: readonly BankStatement[],
  books: BooksIndex,
  reconciledUntil?: string | null,
): ReconcileRow[] {
  return [...statements]
    .filter((statement) => statement.iban === iban)
    .sort((a, b) => compareText(a.from, b.from))
    .flatMap((statement) =>
      statement.transactions.map((tx) => ({
        tx: withoutOwnParties(tx, iban),
        statement,
        state: transactionState(iban, tx, books, reconciledUntil),
      })),
    )
    .reverse();
}

/** The booked and matched rows whose entry is known: what the suggestions learn from. */
export function reconciledPairs(rows: readonly ReconcileRow[]): ReconciledPair[] {
  return rows.flatMap(({ tx, state }) =>
    (state.state === "booked" || state.state === "matched") && state.entry
      ? [{ transaction: tx, entry: state.entry }]
      : [],
  );
}

export interface InvoiceOffer {
  invoice: Invoice;
  open: number;
}

/**
 * The issued invoice that money in pays by its reference, in the link's currency. A collective
 * credit pays several: its whole amount never goes to one of them.
 */
export function invoiceOffer(
  tx: BankTransaction,
  linkCurrency: string,
  accountingCurrency: string,
  invoices: readonly Invoice[],
  payments: readonly Payment[],
): InvoiceOffer | undefined {
  if (tx.amount <= 0 || isCollectiveCredit(tx)) return undefined;
  const reference = tx.details?.find((detail) => detail.reference)?.reference;
  const invoice = invoiceOfReference(reference, linkCurrency, accountingCurrency, invoices);
  if (!invoice) return undefined;
  return { invoice, open: openAmount(invoice, paidAmount(payments, invoice.id)) };
}
