// The matching rules of the reconciliation: which entries may stand for a bank transaction, which
// pairs are obvious, which account a party was booked on last time, and the entry booked from a
// transaction.
import { findPaymentByTransaction, openAmount, paidAmount } from "../../records/receivables";
import { BANK_SOURCE_PREFIX, bankSource } from "../../records/helpers";
import type { BankMatch, BankStatement, BankTransaction, Entry, Invoice, Payment } from "../../records/types";
import { collectiveParts, invoiceOfReference, isCollectiveCredit, type CollectivePart } from "./collectiveCredit";
import { ownPartiesLeftOut } from "./counterparty";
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
  const reserved = new Set<string>();
  for (const entry of entries) if (entry.source?.startsWith(BANK_SOURCE_PREFIX)) reserved.add(entry.id);
  for (const match of matches) reserved.add(match.entryId);
  return reserved;
}

/** How much the entry moves the account in the unit: debit minus credit. */
export function bankMovement(entry: Entry, account: string, unit: string, accountingCurrency: string): number {
  let sum = 0;
  for (const posting of entry.postings) {
    if (posting.account === account && (posting.unit ?? accountingCurrency) === unit)
      sum = sum + (posting.debit ?? 0) - (posting.credit ?? 0);
  }
  return sum;
}

/** The date as midnight UTC, in ms. */
const dayTime = (day: string) => Date.parse(`${day}T00:00:00Z`);

export function daysApart(a: string, b: string): number {
  return Math.abs(dayTime(a) - dayTime(b)) / DAY_MS;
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

/**
 * The entries not reserved that move the account by the amount within a week of the nearest of
 * the days (midnight UTC in ms, at least one), nearest first. Every open row asks it as the
 * screen opens: one pass, no array per entry.
 */
function nearestMoving(
  amount: number,
  days: readonly number[],
  movements: BankMovements,
  reserved: ReadonlySet<string>,
): Entry[] {
  const scored: Scored[] = [];
  for (const entry of movements.get(amount) ?? []) {
    if (reserved.has(entry.id)) continue;
    const date = dayTime(entry.date);
    let distance = Infinity;
    for (const day of days) distance = Math.min(distance, Math.abs(day - date) / DAY_MS);
    if (distance <= matchWindowDays) scored.push({ entry, distance });
  }
  return scored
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

/** Entries moving the bank's account by the amount within a week of the booking or value date, nearest first. */
export function matchCandidates(
  transaction: BankTransaction,
  movements: BankMovements,
  reserved: ReadonlySet<string>,
): Entry[] {
  const days: number[] = [];
  if (transaction.bookingDate) days.push(dayTime(transaction.bookingDate));
  if (transaction.valueDate) days.push(dayTime(transaction.valueDate));
  return days.length === 0 ? [] : nearestMoving(transaction.amount, days, movements, reserved);
}

/** Entries moving the bank's account by the selection's total within a week of its nearest booking date. */
export function jointCandidates(
  transactions: readonly BankTransaction[],
  movements: BankMovements,
  reserved: ReadonlySet<string>,
): Entry[] {
  const days = transactions.flatMap((transaction) =>
    transaction.bookingDate ? [dayTime(transaction.bookingDate)] : [],
  );
  if (days.length === 0) return [];
  const total = transactions.reduce((sum, transaction) => sum + transaction.amount, 0);
  return nearestMoving(total, days, movements, reserved);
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
  const obvious: ObviousMatch[] = [];
  for (const transaction of open) {
    const candidates = candidatesOf.get(transaction);
    if (candidates?.length !== 1) continue;
    const [entry] = candidates;
    const sameDay = entry.date === transaction.bookingDate || entry.date === transaction.valueDate;
    if (sameDay && wanted.get(entry.id) === 1) obvious.push({ transaction, entry });
  }
  return obvious;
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
  const own = statements.filter((statement) => statement.iban === iban).sort((a, b) => compareText(a.from, b.from));
  const leftOut = ownPartiesLeftOut(iban);
  const rows: ReconcileRow[] = [];
  for (let index = own.length - 1; index >= 0; index--) {
    const statement = own[index];
    const transactions = statement.transactions;
    for (let at = transactions.length - 1; at >= 0; at--) {
      const tx = transactions[at];
      rows.push({ tx: leftOut(tx), statement, state: transactionState(iban, tx, books, reconciledUntil) });
    }
  }
  return rows;
}

/** The booked and matched rows whose entry is known: what the suggestions learn from. */
export function reconciledPairs(rows: readonly ReconcileRow[]): ReconciledPair[] {
  const pairs: ReconciledPair[] = [];
  for (const { tx, state } of rows) {
    if ((state.state === "booked" || state.state === "matched") && state.entry)
      pairs.push({ transaction: tx, entry: state.entry });
  }
  return pairs;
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

/** What billing holds for a transaction: the invoice it pays, a collective credit's parts, the payment recorded from it. */
export interface TransactionBilling {
  offer?: InvoiceOffer;
  collective?: readonly CollectivePart[];
  recorded?: Payment;
}

/**
 * Each transaction's billing, worked out once per list of invoices and payments: a row drawn again
 * gets the very same value, and a row that billing has nothing for gets none, so that the invoices
 * coming in draw again only the rows they concern.
 */
export function billingOfTransactions(
  iban: string,
  ledger: BankLedger,
  invoices: readonly Invoice[] | undefined,
  payments: readonly Payment[] | undefined,
): (tx: BankTransaction) => TransactionBilling | undefined {
  if (!payments) return () => undefined;
  const known = new WeakMap<BankTransaction, TransactionBilling | undefined>();
  const billingOf = (tx: BankTransaction): TransactionBilling | undefined => {
    const offer = invoices && invoiceOffer(tx, ledger.unit, ledger.accountingCurrency, invoices, payments);
    const collective = invoices && collectiveParts(tx, ledger.unit, ledger.accountingCurrency, invoices, payments);
    const recorded = findPaymentByTransaction(payments, iban, tx.id);
    return offer || collective || recorded ? { offer, collective, recorded } : undefined;
  };
  return (tx) => {
    if (!known.has(tx)) known.set(tx, billingOf(tx));
    return known.get(tx);
  };
}
